// The whole engine on the headless backend for the message screen's input: message windows,
// system buttons and script buttons are made as plain records, the cursor and the buttons come
// from the runner's scripted input.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "scene/action_queue.h"
#include "scene/choice.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/refresh.h"
#include "scene/scene_runner.h"
#include "scene/sprite.h"
#include "scene/wait_state.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/system_data.h"
#include "tests/app/app_fixture.h"

namespace input_test {

using Bgr = std::vector<int>;

// Stacked looks of one colour each (B, G, R), alpha 255.
inline std::vector<uint8_t> Looks(int w, int cell_h, const std::vector<Bgr>& colours) {
  std::vector<uint8_t> px;
  for (const Bgr& c : colours)
    for (int i = 0; i < w * cell_h; ++i) px.insert(px.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 255});
  return px;
}

inline void MakeImage(CSprite& s, int w, int cell_h, const std::vector<Bgr>& colours, const std::string& name) {
  s.m_cKind = 24;
  s.m_sWidth = int16_t(w);
  s.m_sHeight = int16_t(cell_h * int(colours.size()));
  s.m_cCellsM1 = int8_t(colours.size() - 1);
  s.m_Pixels = Looks(w, cell_h, colours);
  s.m_szName = name;
}

// Normal, hover and pressed looks.
const std::vector<Bgr> kThreeLooks = {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}};

inline Bgr Display(int x, int y) {
  const uint8_t* p = g_pDisplayBits + (size_t(y) * 1280 + x) * 4;
  return {p[0], p[1], p[2]};
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_nScreenMode = 0;
    ASSERT_EQ(AppInit(nullptr), 1);
    q = g_App.m_pQorBase;
    // The tests drive the scene themselves.
    g_pfnSceneStep = nullptr;
    // The save and load screens only say that they were asked for: these tests look at what the
    // buttons and keys ask, not at the screens.
    g_pfnRunSaveMode = [] { return RefuseScreen("save"); };
    g_pfnRunLoadMode = [] { return RefuseScreen("load"); };
    g_nFontSize = 24;
    g_nFontWidth = 24;
    g_nPendState = 0;
    g_nMsgMode = MSG_NORMAL;
    g_bAutoMode = 0;
    g_bAutoNoDelay = 0;
    g_nScriptMode = 1;
    ClearSceneActions();
    m_logStart = runner->LogLines().size();
  }
  void TearDown() override {
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    g_ppButton.clear();
    g_nChoiceCount = 0;
    g_nChoiceHover = -1;
    g_pfnSceneStep = nullptr;
    if (!m_bRan) q->Teardown();
    AppShutdown();
    g_nMsgMode = MSG_NORMAL;
    g_nPendState = 0;
    g_bAutoMode = 0;
    g_nScriptMode = 0;
  }

  // A window at (100, 400), 1000 x 250, text home (40, 30), 10 characters a line of 26 pixels,
  // lines of 32 pixels (with the 24-pixel font).
  CMsgWindow* AddWindow(int32_t state = kWndShown) {
    auto w = std::make_unique<CMsgWindow>();
    w->m_sX = 100, w->m_sY = 400, w->m_sWidth = 1000, w->m_sHeight = 250;
    w->m_sHomeX = w->m_sCurX = 40;
    w->m_sHomeY = w->m_sCurY = 30;
    w->m_cCharSpacing = 2, w->m_cLineSpacing = 8;
    w->m_cCharsPerLine = 10, w->m_cLinesPerPage = 4;
    w->m_cState = state;
    g_ppMsgWindow.push_back(std::move(w));
    if (g_nCurMsgWindow < 0) g_nCurMsgWindow = 0;
    return g_ppMsgWindow.back().get();
  }
  // A system button 40 x 20 per look at (x, y) inside the window.
  static CButtonSprite* AddSystemButton(CMsgWindow* w, const std::string& command, int x, int y) {
    auto b = std::make_unique<CButtonSprite>();
    MakeImage(*b, 40, 20, kThreeLooks, "sysbtn");
    b->m_sX = int16_t(x), b->m_sY = int16_t(y);
    b->m_szCommand = command;
    w->m_Buttons.push_back(std::move(b));
    return w->m_Buttons.back().get();
  }
  // A script button 80 x 30 per look; an empty name gives a button without an image.
  static CButtonSprite* AddScriptButton(int x, int y, const std::string& name = "btn") {
    auto b = std::make_unique<CButtonSprite>();
    MakeImage(*b, 80, 30, kThreeLooks, name);
    b->m_sX = int16_t(x), b->m_sY = int16_t(y);
    g_ppButton.push_back(std::move(b));
    return g_ppButton.back().get();
  }
  // Three choices laid out as a choice line would lay them.
  static void ThreeChoices(CMsgWindow* w) {
    LayoutChoiceList(w, SJ("/はい/いいえ/わからない//").c_str(), nullptr);
    g_nChoiceHover = -1;
    g_nPendState = PND_SLCT;
  }
  static POINT ChoiceCentre(CMsgWindow* w, int i) {
    const RECT r = ChoiceRect(w, i);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  void MoveTo(int32_t x, int32_t y) { SetCursorGameXY(x, y); }
  void MoveTo(POINT p) { MoveTo(p.x, p.y); }
  void At(uint32_t ms, const std::string& what) {
    runner->Schedule(qor_test::Events({std::to_string(runner->Clock().Now() + ms) + " " + what}));
  }
  // A press and release of a mouse button through the input dispatch, as the main loop sees it.
  void Press(const std::string& button, uint32_t hold_ms = 50) {
    At(1, "button " + button + " down");
    At(1 + hold_ms, "button " + button + " up");
    runner->Clock().Sleep(2);
    q->DispatchInput();
  }
  void Key(const std::string& key) {
    At(1, "key down " + key);
    At(30, "key up " + key);
    runner->Clock().Sleep(2);
    q->DispatchInput();
  }

  // Message boxes since the test began, as "caption\ttext".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    auto lines = runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t a = l.find('\t');
      if (a == std::string::npos || l.compare(a + 1, 4, "box\t") != 0) continue;
      std::string rest = l.substr(a + 5);
      out.push_back(rest.substr(0, rest.rfind('\t')));
    }
    return out;
  }
  std::vector<std::string> Log(const std::string& kind) {
    std::vector<std::string> out;
    auto lines = runner->LogLines();
    for (size_t i = m_logStart; i < lines.size(); ++i) {
      const std::string& l = lines[i];
      const size_t a = l.find('\t');
      if (a == std::string::npos || l.compare(a + 1, kind.size() + 1, kind + "\t") != 0) continue;
      out.push_back(l.substr(a + kind.size() + 2));
    }
    return out;
  }

  static void SetDisplay(int x, int y, Bgr c) {
    uint8_t* p = g_pDisplayBits + (size_t(y) * 1280 + x) * 4;
    p[0] = uint8_t(c[0]), p[1] = uint8_t(c[1]), p[2] = uint8_t(c[2]);
  }
  static CSymbol* Reg() { return g_RootContext.m_pVars.Head(); }

  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* q = nullptr;
  size_t m_logStart = 0;
  bool m_bRan = false;  // the main loop ran and tore the game down itself
};

}  // namespace input_test
