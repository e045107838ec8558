// A game folder with the four screens and a clean window table; pictures made by our writers.
#pragma once
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/msg_window.h"
#include "scene/sprite_draw.h"
#include "scene/wait_state.h"
#include "script/system_data.h"
#include "tests/scene/sprite_fixture.h"

class WindowTest : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    InitMsgWindowTables();
    g_bAutoMode = 0;
    g_nMsgMode = 1;
    g_nScriptMode = 0;
    g_bAntiAliasText = 1;
    g_crText = 0xFFFFFF;
    g_crOutline = 0;
    g_App.m_pKeyManager = &m_keys;
    m_keys.m_ptCursor = POINT{0, 0};
    s_qor->m_bWindowsHiddenByEf = 0;
    s_qor->m_nRasterState = 0;
    ReleaseNameAndCells();
    plat::show_window(Window(), SW_SHOW);
  }
  void TearDown() override {
    ReleaseNameAndCells();
    ReleaseMsgWindowTables();
    g_App.m_pKeyManager = nullptr;
    SceneTest::TearDown();
  }

  // Every script file is entered at its START label.
  bool Script(const std::string& body) {
    Write("START", "::START\n\n" + body + "::END\n");
    return Run();
  }

  // A picture of `looks` stacked bands of h rows, band k in grey 40 + 80 * k.
  static Bytes Bands(int w, int h, int looks) {
    Bytes b;
    for (int k = 0; k < looks; ++k)
      for (int i = 0; i < w * h; ++i) b.insert(b.end(), {uint8_t(40 + 80 * k), uint8_t(40 + 80 * k), uint8_t(40 + 80 * k), 255});
    return b;
  }

  CKeyManager m_keys;
};
