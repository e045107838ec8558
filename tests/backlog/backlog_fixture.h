// The program started on the headless backend, one shown message window, the backlog's layout
// window and its five buttons, and a backlog list the test fills itself.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/msg_window.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/text_line.h"
#include "tests/app/app_fixture.h"

class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::Config cfg;
    cfg.limit_ms = 100000000;  // long pagings run on the virtual clock
    runner = std::make_unique<plat::headless::Runner>(cfg);
    runner->Install();
    ASSERT_EQ(AppInit(nullptr), 1);
    q = g_App.m_pQorBase;
    ASSERT_NE(g_pVsDisplay, nullptr);

    g_ppMsgWindow.clear();
    g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
    g_ppMsgWindow[0]->m_cState = kWndShown;
    g_nCurMsgWindow = 0;

    auto w = std::make_unique<CMsgWindow>();
    w->m_sWidth = 1280;
    w->m_sHeight = 720;
    w->m_cTint = 32;
    w->m_sHomeX = 30;
    w->m_sHomeY = 24;
    w->m_cLineSpacing = 3;
    w->m_cCharsPerLine = 24;
    w->m_cLinesPerPage = 20;
    g_pLogWindow = std::move(w);

    g_ppLogButton.clear();
    for (int i = 0; i < 5; ++i) g_ppLogButton.push_back(MakeButton(1000 + i * 50, 650, uint8_t(40 * i)));

    g_pLogList.Clear();
    g_nLogCount = 0;
    g_pLogCursor = nullptr;
    g_nLogHoverEntry = -1;
    g_nLogSavedPend = 0;
    g_nPendState = PND_FPROMPT;
    Cursor(-1, -1);
  }

  void TearDown() override {
    g_pLogCursor = nullptr;
    g_pLogList.Clear();
    g_ppLogButton.clear();
    g_pLogWindow.reset();
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    g_nPendState = 0;
    g_nLogSavedPend = 0;
    q->Teardown();
    AppShutdown();
  }

  // A button of three stacked 40 x 20 looks, each look a flat colour (blue = base + look).
  static std::unique_ptr<CButtonSprite> MakeButton(int x, int y, uint8_t base) {
    auto b = std::make_unique<CButtonSprite>();
    b->m_sX = int16_t(x);
    b->m_sY = int16_t(y);
    b->m_sWidth = 40;
    b->m_sHeight = 60;
    b->m_cCellsM1 = 2;
    b->m_cKind = 24;
    b->m_szName = "btn";
    b->m_Pixels.resize(40 * 60 * 4);
    for (int row = 0; row < 60; ++row)
      for (int col = 0; col < 40; ++col) {
        uint8_t* p = &b->m_Pixels[size_t(row * 40 + col) * 4];
        p[0] = uint8_t(base + row / 20);
        p[1] = 7;
        p[2] = 9;
        p[3] = 255;
      }
    return b;
  }

  // One entry as the text lines make them: named by the running count, its header and text.
  CSymbol* Add(const std::string& text, const std::string& voice = "", RECT r = {}, int32_t mode = 0) {
    CSymbol* e = SymAppend(std::to_string(++g_nLogCount), g_pLogList, '@');
    if (!e->log) e->log = std::make_unique<CLogEntry>();
    e->log->left = r.left;
    e->log->top = r.top;
    e->log->right = r.right;
    e->log->bottom = r.bottom;
    e->log->nScriptMode = mode;
    e->log->szVoice = voice;
    e->text = text;
    return e;
  }
  // Pages of the given sizes, every page but the last closed with the mark; entry texts "pP-I".
  void AddPages(std::initializer_list<int> sizes, bool last_open = true) {
    int p = 0;
    const int n = int(sizes.size());
    for (int size : sizes) {
      for (int i = 0; i < size; ++i) {
        std::string t = "p" + std::to_string(p) + "-" + std::to_string(i);
        if (i == size - 1 && (p < n - 1 || !last_open)) t += "\\f";
        Add(t);
      }
      ++p;
    }
  }
  CSymbol* Entry(int n) const {  // 1-based, as the records are named
    for (CSymbol* e = g_pLogList.Head(); e; e = e->next)
      if (e->name == std::to_string(n)) return e;
    return nullptr;
  }
  static void Cursor(int x, int y) { g_App.m_pKeyManager->m_ptCursor = POINT{x, y}; }
  static bool TitleItemGrey() { return g_hMenu->Find(112)->grayed; }
  // Runs the pump until the wheel message posted meanwhile arrived, as the frame would see it.
  uintptr_t PostedWheel() {
    g_App.m_pKeyManager->m_nWheel = 0;
    for (int i = 0; i < 10 && g_App.m_pKeyManager->m_nWheel == 0; ++i) g_App.PumpModal();
    return g_App.m_pKeyManager->m_nWheel;
  }
  static const uint8_t* Px(int x, int y) { return g_pDisplayBits + (size_t(y) * 1280 + size_t(x)) * 4; }

  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* q = nullptr;
};
