// The sprite effects of `ef` and `efex` as the refresh runs them, probed at fixed virtual times:
// where the sprites are drawn on each step, how each effect ends, and what skipping, switching
// effects off and kinds that queue nothing do.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/buffer.h"
#include "scene/effect_geometry.h"
#include "scene/effect_steps.h"
#include "scene/idle_redraw.h"
#include "scene/msg_window.h"
#include "scene/sprite_effects.h"
#include "scene/trans_runner.h"
#include "scene/wait_state.h"
#include "script/system_data.h"
#include "tests/scene/sprite_fixture.h"

namespace {

// Background (90, 60, 30); sprite 1 a 100 x 100 block (0, 0, 250), sprite 4 (0, 250, 0).
const std::vector<int> kBg{90, 60, 30}, kRed{0, 0, 250}, kGreen{0, 250, 0}, kBlack{0, 0, 0};

class SpriteEffects : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    UseSceneRunners();
    g_nMsgMode = MSG_NORMAL;
    g_bEffectsOff = 0;
    Loose("bg01.abm", WriteAbm24(1280, 720, Solid(1280, 720, 90, 60, 30, 255), true));
    Loose("red.abm", WriteAbm32(100, 100, Solid(100, 100, 0, 0, 250, 255)));
    Loose("green.abm", WriteAbm32(100, 100, Solid(100, 100, 0, 250, 0, 255)));
  }
  void TearDown() override {
    g_nMsgMode = MSG_NORMAL;
    g_bEffectsOff = 0;
    g_ppMsgWindow.clear();
    SceneTest::TearDown();
  }

  // The scene shown (background, red sprite 1 at (100, 200)), then the script's lines.
  void Start(const std::string& lines, const std::string& extra_sprites = "") {
    Write("START", "::START\n\nspr(6)\nbgon(\"bg01\",0,0)\nchon(1,\"red\",100,200,0,0)\n" + extra_sprites +
                       "ud(0)\n::END\n");
    ASSERT_TRUE(Run());
    ComposeFrame();
    g_nPendState = 0;
    Write("START", "::START\n\n" + lines + "::END\n");
    ASSERT_TRUE(Run());
    m_t0 = plat::time_ms();
  }
  static int Refresh() { return RunHeadAction(); }
  void At(uint32_t ms) { s_runner->Clock().Sleep(m_t0 + ms - s_runner->Clock().Now()); }
  // Whether the pixel shows that colour (the opaque blit may round a channel by a few steps).
  static bool Shows(VirtualScreen* vs, int x, int y, const std::vector<int>& c) {
    const std::vector<int> p = Bgr(vs, x, y);
    for (int i = 0; i < 3; ++i)
      if (std::abs(p[size_t(i)] - c[size_t(i)]) > 4) return false;
    return true;
  }
  // The left edge of the red block along row y of the display (-1: none).
  static int RedLeft(int y) {
    for (int x = 0; x < 1280; ++x)
      if (Shows(g_pVsDisplay, x, y, kRed)) return x;
    return -1;
  }
  static int RedTop(int x) {
    for (int y = 0; y < 720; ++y)
      if (Shows(g_pVsDisplay, x, y, kRed)) return y;
    return -1;
  }

  uint32_t m_t0 = 0;
};

TEST_F(SpriteEffects, ASlideOf300PixelsOver600MsIs75PixelsAlongAfter150Ms) {
  Start("ef(1,1,100,200,300,600)\n");
  ASSERT_EQ(SceneHeadActionType(), 39);
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  At(150);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(RedLeft(250), 175);
  EXPECT_EQ(Bgr(g_pVsDisplay, 174, 250), kBg);
  EXPECT_EQ(Bgr(g_pVsDisplay, 275, 250), kBg);
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  At(450);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(RedLeft(250), 325);
  // The refresh that reaches the duration draws the end, keeps the place and lets the script go.
  At(600);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_ppSprite[1]->m_sX, 400);
  EXPECT_EQ(RedLeft(250), 400);
  EXPECT_TRUE(Shows(g_pVsPrevious, 450, 250, kRed));
  EXPECT_TRUE(Shows(g_pVsCompose, 450, 250, kRed));
  EXPECT_EQ(SceneHeadActionType(), 0);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(g_nEffectStep, 0);
}

TEST_F(SpriteEffects, SlidesAndMovesStartWhereTheAnchorPlacesTheSprite) {
  struct Case {
    const char* line;
    int32_t anchor;
    int32_t type, p2, p4, p5;
  } cases[] = {
      {"ef(1,1,640,200,300,600)\n", 1, 39, 590, 300, 600},   // centred: half the width off
      {"ef(1,2,640,200,300,0)\n", 2, 40, 540, 300, 1000},    // right: the whole width; 0 ms is 1000
      {"ef(1,5,640,300,0,-5)\n", 1, 43, 100, 490, 100},      // dx to the corrected target, dy
      {"ef(1,30,640,300,1,0)\n", 1, 64, 690, 1000, 0},       // the turn's centre moves the other way
  };
  for (const Case& c : cases) {
    Start("");
    g_ppSprite[1]->m_cAnchor = int8_t(c.anchor);
    Write("START", std::string("::START\n\n") + c.line + "::END\n");
    ASSERT_TRUE(Run());
    const CSceneAction& a = g_aSceneAction[0];
    EXPECT_EQ(a.m_nType, c.type) << c.line;
    EXPECT_EQ(a.m_anParam[1], c.p2) << c.line;
    if (c.type == 43) {
      EXPECT_EQ(a.m_anParam[3], c.p4) << c.line;
      EXPECT_EQ(a.m_anParam[4], c.p5) << c.line;
      EXPECT_EQ(a.m_anParam[5], 1000) << c.line;
    } else if (c.type == 64) {
      EXPECT_EQ(a.m_anParam[3], c.p4) << c.line;
      EXPECT_EQ(a.m_anParam[5], 1) << c.line;  // the direction
    } else {
      EXPECT_EQ(a.m_anParam[3], c.p4) << c.line;
      EXPECT_EQ(a.m_anParam[4], c.p5) << c.line;
    }
    ResetSceneActions();
    g_nPendState = 0;
  }
}

TEST_F(SpriteEffects, ShakesStepByEightPixelsAndEndOnTheRefreshAfterTheLastStep) {
  struct Case {
    const char* line;
    std::vector<std::pair<int, int>> offsets;
  } cases[] = {
      {"ef(1,11)\n", {{-8, 0}, {8, 0}, {-8, 0}, {8, 0}, {-8, 0}, {8, 0}}},
      {"ef(-1,12)\n", {{0, -8}, {0, 8}, {0, -8}, {0, 8}, {0, -8}, {0, 8}}},
      {"ef(1,16)\n", {{0, 8}, {8, 0}, {0, -8}, {-8, 0}}},
      {"ef(-1,17)\n", {{0, 8}, {-8, 0}, {0, -8}, {8, 0}}},
  };
  for (const Case& c : cases) {
    Start(c.line);
    for (const auto& [dx, dy] : c.offsets) {
      ASSERT_EQ(Refresh(), 1) << c.line;
      EXPECT_EQ(RedLeft(250), 100 + dx) << c.line;
      EXPECT_EQ(RedTop(150), 200 + dy) << c.line;
      EXPECT_EQ(g_nPendState, PND_EFFECT) << c.line;
    }
    ASSERT_EQ(Refresh(), 1) << c.line;
    EXPECT_EQ(RedLeft(250), 100) << c.line;
    EXPECT_EQ(RedTop(150), 200) << c.line;
    EXPECT_EQ(g_nPendState, 0u) << c.line;
    EXPECT_EQ(SceneHeadActionType(), 0) << c.line;
  }
  // Only the whole picture moves the background: the sprite alone leaves it in place.
  Start("ef(1,11)\n");
  Refresh();
  EXPECT_EQ(Bgr(g_pVsDisplay, 2, 2), kBg);
  Start("ef(-1,11)\n");
  Refresh();
  EXPECT_EQ(Bgr(g_pVsDisplay, 1275, 2), kBlack);
}

TEST_F(SpriteEffects, AQuakeDecaysFromItsAmplitudesToATenthAtItsTenthStep) {
  struct Case {
    int32_t x, y, count, step;
    EffectOffset d;
  } cases[] = {
      {20, 10, 10, 0, {-20, -10}}, {20, 10, 10, 1, {18, -9}}, {20, 10, 10, 2, {-16, 8}},
      {20, 10, 10, 3, {14, 7}},    {20, 10, 10, 9, {2, -1}},
      // The larger amplitude upright turns the pattern.
      {10, 20, 10, 1, {-9, 18}},   {10, 20, 10, 2, {8, -16}},
      {7, 7, 3, 1, {4, -4}},       {20, 10, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    const EffectOffset d = QuakeOffset(c.x, c.y, c.count, c.step);
    EXPECT_EQ(d.dx, c.d.dx) << c.x << " " << c.y << " step " << c.step;
    EXPECT_EQ(d.dy, c.d.dy) << c.x << " " << c.y << " step " << c.step;
  }
  // The mode-1 quake turns the offset from one shown sprite to the next.
  const EffectOffset turns[] = {QuakeTurn({3, 5}, 0), QuakeTurn({3, 5}, 1), QuakeTurn({3, 5}, 2),
                                QuakeTurn({3, 5}, 3), QuakeTurn({3, 5}, 4)};
  EXPECT_EQ(turns[1].dx, 3);
  EXPECT_EQ(turns[1].dy, -5);
  EXPECT_EQ(turns[2].dx, -3);
  EXPECT_EQ(turns[3].dy, -5);
  EXPECT_EQ(turns[4].dx, 3);
  EXPECT_EQ(turns[4].dy, 5);

  // Through the command: a5 = 330 ms gives 10 steps; step 0 and step 9 as above.
  Start("ef(1,18,20,10,330)\n");
  EXPECT_EQ(g_aSceneAction[0].m_anParam[3], 10);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(RedLeft(250), 80);
  EXPECT_EQ(RedTop(150), 190);
  for (int s = 1; s < 10; ++s) {
    At(uint32_t(s) * 30);
    ASSERT_EQ(Refresh(), 1);
  }
  EXPECT_EQ(RedLeft(250), 102);
  EXPECT_EQ(RedTop(150), 199);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(RedLeft(250), 100);
}

TEST_F(SpriteEffects, AQuakeEndsAtItsTimeLimitWithStepsLeft) {
  Start("ef(-1,19,20,10,3300)\n");  // 100 steps
  ASSERT_EQ(Refresh(), 1);
  At(3301);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(RedLeft(250), 100);
  EXPECT_EQ(Bgr(g_pVsDisplay, 1279, 719), kBg);
}

TEST_F(SpriteEffects, TheZoomQuakeCropsWithinTheScreenWhateverTheAmplitudes) {
  // Amplitudes far beyond the screen still leave a crop of at least two pixels each way.
  Start("ef(-1,29,5000,-9000,330)\n");
  for (int s = 0; s < 11; ++s) ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_nPendState, 0u);
  const EffectOffset d = ClampZoomQuake(QuakeOffset(5000, -9000, 10, 0));
  EXPECT_EQ(d.dx, -639);
  EXPECT_EQ(d.dy, 359);
}

TEST_F(SpriteEffects, ZoomCodeSixAtStepEightSqueezesTheMiddleIntoTheBottomHalf) {
  // A scene whose every column and row can be told apart.
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = Px(g_pVsScene, x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(x >> 8), p[2] = uint8_t(y), p[3] = uint8_t(y >> 8);
    }
  Fill(g_pVsDisplay, 7, 7, 7, 7);
  ZoomStep(-1, '6', 8);
  for (int x : {0, 640, 1279}) EXPECT_EQ(Bgr(g_pVsDisplay, x, 359), kBlack) << x;
  EXPECT_EQ(Bgr(g_pVsDisplay, 0, 360), Bgr(g_pVsScene, 320, 0));
  EXPECT_EQ(Bgr(g_pVsDisplay, 1279, 719), Bgr(g_pVsScene, 959, 718));
  const ZoomScreenGeometry g = ZoomScreenAt('6', 8);
  EXPECT_EQ(g.src.x, 320);
  EXPECT_EQ(g.src.w, 640);
  EXPECT_EQ(g.dst.y, 360);
  // Steps 7 and 9 are the same picture: the zoom goes out and comes back.
  EXPECT_EQ(ZoomScreenAt('8', 7).src.y, ZoomScreenAt('8', 9).src.y);
  EXPECT_EQ(ZoomScreenAt('=', 0).src.w, 1280);

  Start("ef(-1,20)\n");
  for (int s = 0; s < 16; ++s) {
    ASSERT_EQ(Refresh(), 1);
    EXPECT_EQ(g_nPendState, PND_EFFECT) << s;
  }
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(RedLeft(250), 100);
}

TEST_F(SpriteEffects, TheSpriteZoomStretchesOnlyItsSprite) {
  Start("");
  // Code ';' at step 8: the sprite grows downward by half its height.
  ZoomStep(1, ';', 8);
  EXPECT_EQ(RedTop(150), 200);
  EXPECT_TRUE(Shows(g_pVsDisplay, 150, 340, kRed));
  EXPECT_EQ(Bgr(g_pVsDisplay, 150, 352), kBg);
  EXPECT_EQ(Bgr(g_pVsDisplay, 600, 600), kBg);
  const EffectRect r = ZoomSpriteAt(';', 8, {100, 200, 100, 100});
  EXPECT_EQ(r.h, 150);
}

TEST_F(SpriteEffects, TheSlantedWipeShowsTheWholePictureAtItsFirstAndLastStep) {
  Fill(g_pVsScene, 10, 20, 30, 255);
  CBuffer display, scene;
  VsView(g_pVsDisplay, &display);
  VsView(g_pVsScene, &scene);
  for (int step : {0, 16}) {
    Fill(g_pVsDisplay, 1, 2, 3, 4);
    SlantWipeStep(&display, &scene, step);
    EXPECT_TRUE(UntouchedOutside(g_pVsDisplay, 0, 0, 0, 0, 10, 20, 30)) << step;
  }
  // Between, the left part starts black at the top and the slanted edge shows the picture.
  Fill(g_pVsDisplay, 1, 2, 3, 4);
  SlantWipeStep(&display, &scene, 3);
  EXPECT_EQ(Bgr(g_pVsDisplay, 10, 10), kBlack);
  EXPECT_EQ(Bgr(g_pVsDisplay, 1250, 10), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(Bgr(g_pVsDisplay, 10, 500), (std::vector<int>{10, 20, 30}));
}

TEST_F(SpriteEffects, ThreeGroupedSlidesMoveTogetherWhileAnUnrelatedSpriteStays) {
  Loose("red2.abm", WriteAbm32(50, 50, Solid(50, 50, 0, 0, 250, 255)));
  Start("efex(1,13,700,200)\nefex(2,13,700,400)\nefex(3,13,600,600)\nefex(5,11,NON,500)\nefex(0,1,600)\n",
        "chon(2,\"red2\",100,400,0,0)\nchon(3,\"red2\",1000,600,0,0)\nchon(4,\"green\",1000,50,0,0)\n"
        "chon(5,\"green\",1100,300,0,0)\n");
  ASSERT_EQ(SceneHeadActionType(), 65);
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  At(300);
  ASSERT_EQ(Refresh(), 1);
  // Half way, each along its own path.
  EXPECT_EQ(RedLeft(250), 400);
  EXPECT_TRUE(Shows(g_pVsDisplay, 400, 420, kRed));
  EXPECT_EQ(Bgr(g_pVsDisplay, 399, 420), kBg);
  EXPECT_TRUE(Shows(g_pVsDisplay, 800, 610, kRed));
  EXPECT_EQ(Bgr(g_pVsDisplay, 799, 610), kBg);
  EXPECT_TRUE(Shows(g_pVsDisplay, 1110, 400, kGreen));
  EXPECT_EQ(Bgr(g_pVsDisplay, 1110, 399), kBg);
  EXPECT_TRUE(Shows(g_pVsDisplay, 1010, 60, kGreen));
  At(600);
  ASSERT_EQ(Refresh(), 1);
  // The hiding slides end hidden together, the other at its end point (NON kept its x); the
  // unrelated sprite never moved.
  for (int i : {1, 2, 3}) EXPECT_FALSE(g_ppSprite[size_t(i)]->Shown()) << i;
  EXPECT_EQ(RedLeft(250), -1);
  EXPECT_EQ(Bgr(g_pVsDisplay, 820, 610), kBg);
  EXPECT_TRUE(g_ppSprite[5]->Shown());
  EXPECT_EQ(g_ppSprite[5]->m_sX, 1100);
  EXPECT_EQ(g_ppSprite[5]->m_sY, 500);
  EXPECT_TRUE(Shows(g_pVsDisplay, 1110, 510, kGreen));
  EXPECT_EQ(g_ppSprite[4]->m_sX, 1000);
  EXPECT_TRUE(Shows(g_pVsDisplay, 1010, 60, kGreen));
  for (const CSceneAction& a : g_aSceneAction) EXPECT_EQ(a.m_nType, 0);
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(SpriteEffects, FadingOutHidesTheSpriteAndKeepsItsEntry) {
  Start("ef(1,7,500,200,0,300)\n");
  At(150);
  ASSERT_EQ(Refresh(), 1);
  EXPECT_EQ(g_nEffectStep, 128);
  At(300);
  ASSERT_EQ(Refresh(), 1);
  ASSERT_EQ(g_ppSprite.size(), 6u);
  EXPECT_TRUE(g_ppSprite[1]->m_szName.empty());
  EXPECT_EQ(g_ppSprite[1]->m_sX, 500);
  EXPECT_EQ(RedLeft(250), -1);
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(SpriteEffects, SkippingOrEffectsOffEndEveryEffectInItsFirstRefresh) {
  const char* lines[] = {
      "ef(1,1,100,200,300,5000)\n", "ef(1,2,100,200,300,5000)\n", "ef(1,3,100,200,300,5000)\n",
      "ef(1,4,100,200,300,5000)\n", "ef(1,5,400,300,0,5000)\n",    "ef(1,6,400,300,\"green\",5000,0,0)\n",
      "ef(1,7,400,300,0,5000)\n",   "ef(1,8,400,300,\"green\",5000,40)\n", "ef(1,9,0,0,0,5000,40)\n",
      "ef(1,11)\n",                 "ef(-1,12)\n", "ef(1,16)\n", "ef(-1,17)\n", "ef(1,18,20,10,5000)\n",
      "ef(-1,19,20,10,5000)\n",     "ef(-1,20)\n", "ef(1,23)\n", "ef(-1,27)\n", "ef(0,28)\n",
      "ef(-1,29,20,10,5000)\n",     "ef(1,30,150,250,0,5000)\n", "efex(1,12,800,0,\"green\",0,0)\nefex(0,2,5000)\n",
      "efex(1,11,800,0)\nefex(0,3,5000)\n",
  };
  for (int mode = 0; mode < 2; ++mode) {
    for (const char* line : lines) {
      Start(line);
      ASSERT_EQ(g_nPendState, PND_EFFECT) << line;
      if (mode == 0) g_nMsgMode = MSG_SKIP;
      else g_bEffectsOff = 1;
      EXPECT_EQ(Refresh(), 1) << line;
      EXPECT_EQ(g_nPendState, 0u) << line;
      for (const CSceneAction& a : g_aSceneAction) EXPECT_EQ(a.m_nType, 0) << line;
      EXPECT_EQ(g_nEffectStep, 0) << line;
      // What the display shows is the final picture.
      EXPECT_EQ(Bgr(g_pVsDisplay, 5, 700), kBg) << line;
      EXPECT_EQ(Bgra(g_pVsDisplay, 640, 10), Bgra(g_pVsCompose, 640, 10)) << line;
      g_nMsgMode = MSG_NORMAL;
      g_bEffectsOff = 0;
    }
  }
  // A slide's end state: the sprite at its end, on the display at once.
  Start("ef(1,1,100,200,300,5000)\n");
  g_bEffectsOff = 1;
  Refresh();
  EXPECT_EQ(RedLeft(250), 400);
}

TEST_F(SpriteEffects, KindsThatQueueNothingDoNotWaitButStillTakeTheWindowsDown) {
  struct Case {
    const char* line;
    int32_t window_state;
  } cases[] = {
      {"ef(1,10)\n", kWndDefined},         {"ef(1,13)\n", kWndShown},   {"ef(1,14)\n", kWndShown},
      {"ef(1,15)\n", kWndShown},           {"ef(1,31)\n", kWndDefined}, {"ef(1,0)\n", kWndDefined},
      // A sprite outside the table, or the whole picture where only one sprite can move.
      {"ef(99,1,0,0,10,100)\n", kWndDefined}, {"ef(-1,1,0,0,10,100)\n", kWndDefined},
      {"ef(-7,11)\n", kWndShown},          {"efex(1,4,100)\n", kWndDefined}, {"efex(99,11,5,5)\n", kWndShown},
      {"efex(1,10,100)\n", kWndDefined},
  };
  for (const Case& c : cases) {
    g_ppMsgWindow.clear();
    g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
    g_ppMsgWindow.back()->m_cState = kWndShown;
    g_nCurMsgWindow = 0;
    Start(std::string(c.line) + "title(\"on\")\n");
    EXPECT_EQ(g_nPendState, 0u) << c.line;
    EXPECT_TRUE(g_RootContext.m_bEnded) << c.line;
    for (const CSceneAction& a : g_aSceneAction) EXPECT_EQ(a.m_nType, 0) << c.line;
    EXPECT_EQ(g_ppMsgWindow[0]->m_cState, c.window_state) << c.line;
  }
}

TEST_F(SpriteEffects, TheIdleRunnerLeavesTheSideSlidesAndTransitionsAlone) {
  Start("");
  Fill(g_pVsDisplay, 1, 2, 3, 4);
  for (int32_t type : {5, 6, 37, 68, 69, 70, 76, 80}) {
    SetSceneAction(type, 1);
    EXPECT_EQ(Refresh(), 0) << type;
  }
  EXPECT_EQ(Bgra(g_pVsDisplay, 5, 5), (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
