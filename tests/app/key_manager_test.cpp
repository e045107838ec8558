/*
 * Tests how physical keys, mouse buttons and the wheel become the abstract keys of CKeyManager,
 * and how the cursor glides to a target. The fixture brings up the application on a virtual clock;
 * Do() feeds input lines and lets them take effect, after which IsDown() is asked. The glide is
 * tested twice, first as plain arithmetic and then through its thread and the message queue.
 */
#include "app/core/key_manager.h"

#include <gtest/gtest.h>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "app_fixture.h"
#include "platform/messages.h"
#include "platform/window.h"

using qor_test::Events;

namespace {

class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_nScreenMode = 0;
    ASSERT_EQ(AppInit(nullptr), 1);
    km = g_App.m_pKeyManager;
  }
  void TearDown() override {
    // TearDown runs even when the ASSERT in SetUp has failed, so the object may not exist.
    if (g_App.m_pQorBase) g_App.m_pQorBase->Teardown();
    AppShutdown();
  }
  // Applies input lines at the current time.
  void Do(std::vector<std::string> lines) {
    // Event lines carry absolute times, so each gets the current one as a prefix. The
    // one-millisecond sleep is what makes them happen.
    std::string now = std::to_string(runner->Clock().Now());
    for (auto& l : lines) l = now + " " + l;
    runner->Schedule(Events(lines));
    runner->Clock().Sleep(1);
  }
  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CKeyManager* km = nullptr;
};

}  // namespace

TEST_F(Keys, EveryAbstractKeyIsDownFromEachOfItsSources) {
  struct Case {
    uint32_t mask;
    std::vector<std::string> down, up;
  } cases[] = {
      {KEY_DECIDE, {"key down RETURN"}, {"key up RETURN"}},
      {KEY_DECIDE, {"key down KP_ENTER"}, {"key up KP_ENTER"}},
      {KEY_DECIDE, {"mouse 100 100", "button left down"}, {"button left up"}},
      {KEY_CANCEL, {"key down SPACE"}, {"key up SPACE"}},
      {KEY_CANCEL, {"mouse 100 100", "button right down"}, {"button right up"}},
      {KEY_UP, {"key down UP"}, {"key up UP"}},
      {KEY_DOWN, {"key down DOWN"}, {"key up DOWN"}},
      {KEY_LEFT, {"key down LEFT"}, {"key up LEFT"}},
      {KEY_RIGHT, {"key down RIGHT"}, {"key up RIGHT"}},
      {KEY_SHIFT, {"key down LSHIFT"}, {"key up LSHIFT"}},
      {KEY_SHIFT, {"key down RSHIFT"}, {"key up RSHIFT"}},
      {KEY_CTRL, {"key down LCTRL"}, {"key up LCTRL"}},
      {KEY_CTRL, {"key down RCTRL"}, {"key up RCTRL"}},
      {KEY_PGUP, {"key down PAGEUP"}, {"key up PAGEUP"}},
      {KEY_PGDN, {"key down PAGEDOWN"}, {"key up PAGEDOWN"}},
      {KEY_HOME, {"key down HOME"}, {"key up HOME"}},
      {KEY_END, {"key down END"}, {"key up END"}},
      {KEY_Z, {"key down Z"}, {"key up Z"}},
      {KEY_X, {"key down X"}, {"key up X"}},
      {KEY_C, {"key down C"}, {"key up C"}},
      {KEY_V, {"key down V"}, {"key up V"}},
  };
  for (const auto& c : cases) {
    // Asking before the press as well shows a source left down by the case before, which would
    // otherwise pass as a press.
    EXPECT_EQ(km->IsDown(c.mask), 0) << c.down.back();
    Do(c.down);
    EXPECT_EQ(km->IsDown(c.mask), 1) << c.down.back();
    Do(c.up);
    EXPECT_EQ(km->IsDown(c.mask), 0) << c.up.back();
  }
  EXPECT_EQ(km->IsDown(0x2000), 0);  // no such key
}

TEST_F(Keys, DecideStaysDownWhileAnySourceIsHeldAndTheCursorStaysWhereThePressBegan) {
  Do({"mouse 200 150", "key down RETURN"});
  EXPECT_EQ(km->IsDown(KEY_DECIDE), 1);
  // The button joins the press that RETURN began at 200,150, and then holds it alone. The later
  // move to 600,500 must not change the reported position, because the press has never ended.
  Do({"button left down"});
  Do({"key up RETURN", "mouse 600 500"});
  POINT at;
  EXPECT_EQ(km->IsDown(KEY_DECIDE, &at), 1);
  EXPECT_EQ(at.x, 200);
  EXPECT_EQ(at.y, 150);
  Do({"button left up"});
  EXPECT_EQ(km->IsDown(KEY_DECIDE, &at), 0);
  // The call above sees the release; this next one must report the live cursor again.
  km->IsDown(KEY_DECIDE, &at);
  EXPECT_EQ(at.x, 600);
}

TEST_F(Keys, AClickOutsideTheBoundsIsNoDecide) {
  km->SetBounds(1280, 720);
  Do({"mouse 1280 720", "button left down"});
  EXPECT_EQ(km->IsDown(KEY_DECIDE), 1);  // both ends included
  Do({"button left up"});
  km->SetBounds(100, 100);
  // One pixel past the right edge is enough, although the height is well inside.
  Do({"mouse 101 50", "button left down"});
  EXPECT_EQ(km->IsDown(KEY_DECIDE), 0);
  Do({"button left up"});
}

TEST_F(Keys, TheWheelIsKeptUntilTheFrameTakesIt) {
  Do({"wheel 1"});
  // The wheel arrives as a window message, so the queue has to be emptied before the manager knows
  // of it.
  plat::Msg m;
  while (plat::peek_message(m)) plat::dispatch_message(m);
  // The wheel message carries its turn in the high word of wParam, and one notch is 120.
  EXPECT_EQ(km->m_nWheel, uintptr_t(120) << 16);
  EXPECT_EQ(km->IsDown(KEY_WHEEL), 1);
  // A wheel message with no turn in it overwrites the kept value and so clears it.
  plat::send_message(g_hWnd, WM_MOUSEWHEEL, 0, 0);
  EXPECT_EQ(km->IsDown(KEY_WHEEL), 0);
}

TEST(Glide, EachTickCoversMostOfTheWayAndTheLastStepSnaps) {
  std::vector<int32_t> path;
  int32_t cur = 0;
  while (CMouse::StepGlide(cur, 100)) path.push_back(cur);
  // The step that arrives returns 0 and ends the loop before its position is stored, so it is
  // added here.
  path.push_back(cur);
  // The way left shrinks from 100 to 54, 29, 16, 9, 5, 3 and 2, and the eighth step then closes it
  // in one go.
  EXPECT_EQ(path, (std::vector<int32_t>{46, 71, 84, 91, 95, 97, 98, 100}));
  int32_t back = 500;
  int ticks = 0;
  for (; CMouse::StepGlide(back, 0); ++ticks) {
  }
  // The loop counts only the steps that returned non-zero; the one that arrives is added.
  EXPECT_EQ(ticks + 1, 11);
}

TEST_F(Keys, TheGlideThreadMovesTheCursorEveryThirtyThreeMilliseconds) {
  Do({"mouse 0 0"});
  km->m_bSmoothCursor = 1;
  StartCursorGlide(POINT{100, 0});
  std::vector<int32_t> xs;
  for (int i = 0; i < 8; ++i) {
    // Each sleep spans one tick of the glide thread, so every turn of the loop must show exactly
    // one step of the path.
    runner->Clock().Sleep(33);
    plat::Msg m;
    plat::peek_message(m);  // the main thread applies the move
    POINT p;
    QueryCursorGamePos(p);
    xs.push_back(p.x);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{46, 71, 84, 91, 95, 97, 98, 100}));
  EXPECT_FALSE(km->m_Mouse.Moving());
  // With the switch off nothing glides.
  km->m_bSmoothCursor = 0;
  StartCursorGlide(POINT{0, 0});
  EXPECT_FALSE(km->m_Mouse.Moving());
}
