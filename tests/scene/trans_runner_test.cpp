// Transitions run by the refresh from the script's commands, on the virtual clock.
#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "app/core/app_base.h"
#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "scene/action_queue.h"
#include "scene/trans_runner.h"
#include "scene/wait_state.h"
#include "script/system_data.h"

namespace {

std::vector<uint32_t> RunScript(const std::string& script, const std::vector<std::string>& input = {}) {
  qor_test::GameDir game;
  game.Write("txt/START.TXT", plat::utf8_to_sjis("::START\r\n\r\n" + script + "::END\r\n"));
  plat::headless::Config c;
  c.limit_ms = 6000;
  plat::headless::Runner r(c);
  r.Schedule(qor_test::Events(input));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(qor_test::LogOf(r, "box").empty());
  return qor_test::LogTimes(r, "caption");
}

}  // namespace

TEST(TransitionRunner, EachTransitionEndsItsWaitAtTheFirstRefreshAfterItsDuration) {
  auto t = RunScript(
      "ud(1,500)\r\ntitle(\"a\")\r\n"    // cross-fade: 500 ms
      "ud(32,400)\r\ntitle(\"b\")\r\n"   // blur: two phases at double speed, 200 ms
      "ud(10,4)\r\ntitle(\"c\")\r\n"     // blinds of 4: four frames, then the end
      "bout(300)\r\ntitle(\"d\")\r\n"    // to black: 300 ms
      "ud(0)\r\ntitle(\"e\")\r\n");      // a cut: one refresh
  ASSERT_EQ(t.size(), 5u);
  EXPECT_GE(t[0], 500u);
  EXPECT_LT(t[0], 500u + 40);
  EXPECT_GE(t[1] - t[0], 200u);
  EXPECT_LT(t[1] - t[0], 200u + 40);
  EXPECT_GE(t[2] - t[1], 4u * 33);
  EXPECT_LT(t[2] - t[1], 6u * 34);
  EXPECT_GE(t[3] - t[2], 300u);
  EXPECT_LT(t[3] - t[2], 300u + 40);
  EXPECT_LT(t[4] - t[3], 40u);
  // After the fade to black the screens are black.
}

TEST(TransitionRunner, ZeroAndNegativeValuesTakeTheDefaultsAndAMissingMaskCrossFades) {
  auto t = RunScript(
      "ud(1,0)\r\ntitle(\"a\")\r\n"         // 1000 ms
      "ud(2,\"\",-5)\r\ntitle(\"b\")\r\n"  // no mask: as the rule wipe lasts, half of 1000 ms
      "ud(10,0)\r\ntitle(\"c\")\r\n");      // bands of 12: twelve frames
  ASSERT_EQ(t.size(), 3u);
  EXPECT_GE(t[0], 1000u);
  EXPECT_LT(t[0], 1040u);
  EXPECT_GE(t[1] - t[0], 500u);
  EXPECT_LT(t[1] - t[0], 540u);
  EXPECT_GE(t[2] - t[1], 12u * 33);
  EXPECT_LT(t[2] - t[1], 14u * 34);
}

TEST(TransitionRunner, HoldingCtrlEndsEveryKindWithinOneRefresh) {
  // Every kind of `ud` and the four fades, each three seconds long, with the skip key held.
  std::string script;
  int n = 0;
  for (int kind : {1, 2, 10, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}) {
    script += kind == 2 ? "ud(2,\"\",3000)\r\n" : "ud(" + std::to_string(kind) + ",3000)\r\n";
    script += "title(\"" + std::to_string(n++) + "\")\r\n";
  }
  for (const char* f : {"bout", "bin", "wout", "win"}) {
    script += std::string(f) + "(3000)\r\ntitle(\"" + std::to_string(n++) + "\")\r\n";
  }
  auto t = RunScript(script, {"50 key down LCTRL"});
  ASSERT_EQ(t.size(), size_t(n));
  for (size_t i = 1; i < t.size(); ++i) EXPECT_LT(t[i] - t[i - 1], 70u) << i;
}

TEST(TransitionRunner, SkippingOrEffectsOffEndTheTransitionInTheFrameThatStartsIt) {
  ASSERT_EQ(VsCreateScreens(nullptr, &g_App.m_nUseMmx), 1);
  for (int c = 0; c < 2; ++c) {
    VsFill(g_pVsScene, 0x204060);
    VsFill(g_pVsPrevious, 0x000000);
    VsFill(g_pVsDisplay, 0x000000);
    if (c == 0) g_nMsgMode = MSG_SKIP;
    else g_bEffectsOff = 1;
    g_nPendState = PND_EFFECT;
    SetSceneAction(6, 0, 0, 1280, 720, 3000, static_cast<int32_t>(plat::time_ms()));
    CBuffer d, p, s;
    VsView(g_pVsDisplay, &d);
    VsView(g_pVsPrevious, &p);
    VsView(g_pVsScene, &s);
    EXPECT_EQ(StepTransition(&d, &p, &s), 1);
    EXPECT_EQ(g_aSceneAction[0].m_nType, 0);
    EXPECT_EQ(g_nPendState, 0u);
    EXPECT_EQ(g_pDisplayBits[0], 0x20);  // blue of the new picture (colour words are 0x00BBGGRR)
    EXPECT_EQ(g_pPreviousBits[2], 0x60);
    g_nMsgMode = MSG_NORMAL;
    g_bEffectsOff = 0;
  }
  VsReleaseScreens();
}
