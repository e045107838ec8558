// The idle redraw of the refresh: what holds it, what it draws, and the raster wave it drives;
// and the windows a transition takes down.
#include <gtest/gtest.h>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "app/core/qor_base.h"
#include "platform/cp932.h"
#include "scene/idle_redraw.h"
#include "scene/msg_window.h"
#include "scene/raster.h"
#include "scene/trans_runner.h"
#include "scene/wait_state.h"
#include "scene/weather.h"
#include "tests/scene/sprite_fixture.h"

namespace {

// Runs a whole script through QorMain and times the end of the wave from outside, by the two
// captions set on either side of raster(0).
TEST(RasterWave, EndingTheWaveWaitsForItsFadeOutOnly) {
  qor_test::GameDir game;
  const std::string bg = [] {
    Bytes b = WriteAbm24(1280, 720, SceneTest::Solid(1280, 720, 90, 60, 30, 255), true);
    return std::string(b.begin(), b.end());
  }();
  game.Write("grp/bg01.abm", bg);
  // The two-second wait lets the wave grow to its full height before the first caption. The second
  // title follows raster(0) directly, so the gap between captions is the time raster(0) holds the
  // script.
  game.Write("txt/START.TXT", plat::utf8_to_sjis("::START\r\n\r\nspr(2)\r\nbgon(\"bg01\",0,0)\r\nud(0)\r\n"
                                                 "raster(1)\r\nwait(2000)\r\ntitle(\"a\")\r\nraster(0)\r\n"
                                                 "title(\"b\")\r\n::END\r\n"));
  plat::headless::Config c;
  c.limit_ms = 9000;
  plat::headless::Runner r(c);
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(qor_test::LogOf(r, "box").empty());
  const auto t = qor_test::LogTimes(r, "caption");
  ASSERT_EQ(t.size(), 2u);
  // The amplitude has reached its top of 64 and falls by 2 a refresh: 32 refreshes of 33 ms,
  // where 150 refreshes would be about 5 seconds.
  EXPECT_GE(t[1] - t[0], 31u * 33);
  // The bounds are 1023 and 1156 ms around the expected 32 * 33 = 1056, which leaves room for
  // about a refresh or two of slack.
  EXPECT_LE(t[1] - t[0], 34u * 34);
}


// Builds a scene, marks the display with a known colour and runs one refresh at a time, so a test
// can tell a refresh that drew from one that left the display alone.
class IdleRedraw : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    UseSceneRunners();
    // The wave's state is global and would otherwise carry over from an earlier test.
    s_qor->m_nRasterKind = 0;
    g_nWaveAmp = g_nWavePhase = 0;
    // Solid takes blue, green, red, alpha. The two frames differ in colour, so one pixel is enough
    // to tell which is showing.
    std::vector<AbmFrame> frames(2);
    frames[0].bgra = Solid(64, 32, 0, 0, 200, 255);
    frames[1].bgra = Solid(64, 32, 0, 200, 0, 255);
    Loose("anim.abm", WriteAbmFrames(1, 64, 32, 1, frames, {{0, 0, {0, 1}}}));
    Loose("bg01.abm", WriteAbm24(1280, 720, Solid(1280, 720, 90, 60, 30, 255), true));
    Loose("still.abm", WriteAbm32(64, 32, Solid(64, 32, 5, 6, 7, 255)));
  }
  void TearDown() override {
    g_ppMsgWindow.clear();
    SceneTest::TearDown();
  }
  // Leaves a settled scene: composed, with nothing pending and no action at the head. Its asserts
  // return from this helper alone, not from the calling test.
  void Scene(const std::string& body) {
    Write("START", "::START\n\nspr(3)\nbgon(\"bg01\",0,0)\n" + body + "ud(0)\n::END\n");
    ASSERT_TRUE(Run());
    // The cut the script asked for.
    ComposeFrame();
    // The script's ud(0) leaves an effect pending. Clearing it by hand stands in for the finished
    // cut, so the next refresh meets an idle scene.
    g_nPendState = 0;
    ASSERT_EQ(SceneHeadActionType(), 0);
    // The marker goes in last. The scene has no such colour, so finding 1, 2, 3, 4 afterwards
    // means the refresh did not touch that pixel.
    Fill(g_pVsDisplay, 1, 2, 3, 4);
  }
  // The tests read the result as 1 when the refresh drew and 0 when it did not.
  int Refresh() { return RunHeadAction(); }
};

TEST_F(IdleRedraw, DrawsOnlyWhenSomethingMovesAndNothingHoldsIt) {
  struct Case {
    const char* what;
    const char* sprite;  // at (100, 100) as sprite 1
    int32_t raster, mark, fill_pending;
    int expected;
  } cases[] = {
      {"a still scene", "still", 0, 0, 0, 0},
      {"a frame set", "anim", 0, 0, 0, 1},
      {"the raster wave", "still", 1, 0, 0, 1},
      {"a frame set after a fade to black", "anim", 0, 1, 0, 0},
      {"the wave after a fade to white", "still", 1, 2, 0, 0},
      {"a frame set while sprites wait to be shown", "anim", 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Scene(std::string("chon(1,\"") + c.sprite + "\",100,100,0,0)\n");
    // All three are written for each case, so none inherits a value from the one before: the
    // wave's 1 is back to 0 for the case that follows it.
    s_qor->m_nRasterState = c.raster;
    s_qor->m_nTransitionMark = c.mark;
    s_qor->m_bFillPending = c.fill_pending;
    EXPECT_EQ(Refresh(), c.expected) << c.what;
    // The pixel at 5, 700 is background, far from the 64x32 sprite at 100, 100. Matching the
    // composed picture there shows that the redraw covers more than the sprite's own rectangle.
    if (c.expected)
      EXPECT_EQ(Bgr(g_pVsDisplay, 5, 700), Bgr(g_pVsCompose, 5, 700)) << c.what;
    else
      EXPECT_EQ(Bgra(g_pVsDisplay, 5, 700), (std::vector<int>{1, 2, 3, 4})) << c.what;
  }
}

TEST_F(IdleRedraw, AFrameSetMovesOnEachRefreshOverTheScene) {
  Scene("chon(1,\"anim\",100,100,0,0)\n");
  std::vector<std::vector<int>> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(Refresh(), 1);
    seen.push_back(Bgr(g_pVsDisplay, 110, 110));
    EXPECT_EQ(Bgr(g_pVsDisplay, 500, 500), (std::vector<int>{90, 60, 30}));
  }
  // Two frames advancing once a refresh must alternate. The checks leave open which frame comes
  // first.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
  EXPECT_EQ(seen[1], seen[3]);
}

TEST_F(IdleRedraw, WeatherKeepsItDrawingUntilItHasFadedOut) {
  CreatePixLayers();
  Scene("chon(1,\"still\",100,100,0,0)\n");
  EXPECT_EQ(Refresh(), 0);
  // This script runs without Scene, so the still scene stays in place and the weather is the one
  // new reason to draw.
  Write("START", "::START\n\nfall(1)\n::END\n");
  ASSERT_TRUE(Run());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Refresh(), 1);
  Write("START", "::START\n\nfall(0)\n::END\n");
  ASSERT_TRUE(Run());
  // The refresh that returns 0 ends the loop uncounted. The limit of 100 turns a fade that never
  // ends into a failed count instead of a hang.
  int drawn = 0;
  while (Refresh() == 1 && drawn < 100) ++drawn;
  // Eleven quarter steps take 255 to nothing; then the still scene draws nothing at all.
  EXPECT_EQ(drawn, 11);
  EXPECT_EQ(Refresh(), 0);
  ReleasePixLayers();
}

TEST_F(IdleRedraw, ItRunsWhileNoEffectOrTransitionHoldsTheHead) {
  Scene("chon(1,\"anim\",100,100,0,0)\n");
  // The animated sprite gives each refresh a reason to draw, so a 0 here comes from the action
  // type at the head. The second list runs on the same scene, which shows that the hold ends with
  // the action.
  for (int32_t type : {5, 6, 37, 76, 80}) {
    SetSceneAction(type);
    EXPECT_EQ(Refresh(), 0) << type;
  }
  for (int32_t type : {1, 2, 71, 75}) {
    SetSceneAction(type);
    EXPECT_EQ(Refresh(), 1) << type;
  }
}

TEST_F(IdleRedraw, ATransitionTakesEveryWindowDownAndACutLeavesThem) {
  // The state is the one expected of the two windows that start shown; the hidden one is worked
  // out from it below.
  struct Case {
    const char* line;
    int32_t state;
  } cases[] = {{"ud(0)\n", kWndShown}, {"ud(1,100)\n", kWndDefined}, {"ud(23,100)\n", kWndDefined},
               {"ud(14)\n", kWndDefined}, {"ud(10,4)\n", kWndDefined}};
  for (const Case& c : cases) {
    g_ppMsgWindow.clear();
    for (int i = 0; i < 3; ++i) {
      g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
      // The middle window starts hidden and the current window is the first. The third therefore
      // shows that a transition reaches past the current window, and the second that it reaches
      // hidden ones.
      g_ppMsgWindow.back()->m_cState = i == 1 ? kWndHidden : kWndShown;
    }
    g_nCurMsgWindow = 0;
    ResetSceneActions();
    // Cleared for each case, so the pending effect found below was set by this case's own line.
    g_nPendState = 0;
    Write("START", std::string("::START\n\n") + c.line + "::END\n");
    ASSERT_TRUE(Run());
    EXPECT_EQ(g_nPendState, PND_EFFECT) << c.line;
    EXPECT_EQ(g_ppMsgWindow[0]->m_cState, c.state) << c.line;
    // A cut leaves the hidden window hidden, while ud(1,100) moves it to kWndDefined like the
    // others. The effect is still pending at this point, so the windows change when the line runs,
    // not when the transition ends.
    EXPECT_EQ(g_ppMsgWindow[1]->m_cState, c.state == kWndShown ? kWndHidden : kWndDefined) << c.line;
    EXPECT_EQ(g_ppMsgWindow[2]->m_cState, c.state) << c.line;
  }
}

}  // namespace
