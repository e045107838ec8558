/*
 * Checks how the 1280 x 720 picture is placed on desktops of different sizes, in the window (mode
 * 0), scaled (mode 1) and centred (mode 2). Most tests start the program through Started on the
 * headless backend, switch modes and compare rectangles, mapped points, styles and elapsed time
 * with exact numbers. The program keeps its state in globals such as g_App, g_nScreenMode and
 * g_dmDesktop, so each start must be shut down and those globals reset before the next.
 */
#include "app/core/display_mode.h"

#include <gtest/gtest.h>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/direct_draw.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "app/core/screen_presenter.h"
#include "app/core/window.h"
#include "app_fixture.h"
#include "platform/messages.h"
#include "platform/window.h"

using qor_test::Events;
using qor_test::GameDir;

namespace {

// The program started on a desktop of the given size, stopped before its main loop.
class Started {
 public:
  Started(int32_t w, int32_t h, int mode = 0) : Started(Desktop(w, h), mode) {}
  // The backend is installed and the mode set before AppInit, which opens the window on that
  // backend and may itself change the mode.
  explicit Started(const plat::headless::Config& c, int mode = 0) {
    runner = std::make_unique<plat::headless::Runner>(c);
    runner->Install();
    g_nScreenMode = mode;
    ok = AppInit(nullptr) == 1;
  }
  // m_pQorBase is null when the start failed early. The mode and the captured desktop are globals
  // and would leak into the next test.
  ~Started() {
    if (g_App.m_pQorBase) g_App.m_pQorBase->Teardown();
    AppShutdown();
    g_nScreenMode = 0;
    g_dmDesktop = DevModeA{};
  }
  // Static, so that the first constructor can call it before the object exists.
  static plat::headless::Config Desktop(int32_t w, int32_t h, std::vector<plat::DisplayMode> modes = {}) {
    plat::headless::Config c;
    c.desktop_width = w;
    c.desktop_height = h;
    c.display_modes = std::move(modes);
    return c;
  }
  // Declared before the runner: the program folder is set before anything starts and removed after
  // the runner is gone.
  GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  bool ok = false;
};

// The -7 values show whether GetMode wrote anything, as no real mode has that size.
std::pair<int32_t, int32_t> ModeAt(int32_t index) {
  int32_t w = -7, h = -7;
  g_App.m_pDirectDraw->GetMode(index, &w, &h);
  return {w, h};
}

}  // namespace

// The bars share what is left over: 1280 wide gives 720 high and (1024 - 720) / 2 = 152 above;
// 1080 high gives 1920 wide and (2560 - 1920) / 2 = 320 at the left. At 1366 x 768 the width 768 x
// 16 / 9 = 1365.3 is cut to 1365, and the one spare column stays at the right.
TEST(DisplayMode, ThePresenterTakesTheLargestSixteenByNineRectangle) {
  struct Case {
    int32_t w, h;
    RECT r;
  } cases[] = {
      {1920, 1080, {0, 0, 1920, 1080}},
      {1280, 1024, {0, 152, 1280, 872}},
      {2560, 1080, {320, 0, 2240, 1080}},
      {1366, 768, {0, 0, 1365, 768}},
      {1280, 720, {0, 0, 1280, 720}},
  };
  for (const auto& c : cases) {
    RECT r = ScaledPictureRect(c.w, c.h);
    EXPECT_EQ(r.left, c.r.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.r.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.r.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.r.bottom) << c.w << "x" << c.h;
  }
}

// Half the space around the picture: (1920 - 1280) / 2 = 320 and (1080 - 720) / 2 = 180.
TEST(DisplayMode, CentreInGivesThePictureOffsets) {
  CWindow w;
  w.CentreIn(1920, 1080);
  EXPECT_EQ(w.GetOffsetX(), 320);
  EXPECT_EQ(w.GetOffsetY(), 180);
  w.CentreIn(1280, 1024);
  EXPECT_EQ(w.GetOffsetX(), 0);
  EXPECT_EQ(w.GetOffsetY(), 152);
}

TEST(DisplayMode, CentredModeMapsClientAndPicturePoints) {
  Started s(1920, 1080);
  ASSERT_TRUE(s.ok);
  SetScreenMode(g_hWnd, 2);
  ASSERT_EQ(g_nScreenMode, 2);
  POINT a{320, 180};
  WindowToGame(a);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  // The picture's last point, moved by the offsets: 1279 + 320 = 1599 and 719 + 180 = 899.
  POINT b{1279, 719};
  GameToWindow(b);
  EXPECT_EQ(b.x, 1599);
  EXPECT_EQ(b.y, 899);
}

TEST(DisplayMode, ScaledModeDividesByThePictureNotTheDesktop) {
  Started s(1024, 768);
  ASSERT_TRUE(s.ok);
  SetScreenMode(g_hWnd, 1);
  ASSERT_TRUE(g_App.m_pPresenter);
  EXPECT_EQ(g_App.m_pPresenter->m_nTop, 96);  // 4:3: bars above and below
  // The picture is 1024 x 576 here, so 512 x 1280 / 1024 = 640 and, below the bar, 288 x 720 / 576
  // = 360. Dividing by the desktop's 768 would give 270.
  POINT p{512, 96 + 288};
  WindowToGame(p);
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 360);
}

TEST(DisplayMode, SwitchesTakeTheirTimeAndTheirPath) {
  Started s(1920, 1080);
  ASSERT_TRUE(s.ok);
  // The clock is virtual and moves only as the program sleeps, so elapsed times can be compared
  // exactly.
  auto& clock = s.runner->Clock();
  uint32_t t0 = clock.Now();
  SetScreenMode(g_hWnd, 1);  // a style change waits 500 ms
  EXPECT_EQ(clock.Now() - t0, 500u);
  EXPECT_EQ(plat::get_window_style(g_hWnd), 0x82000000u);
  EXPECT_EQ(plat::get_menu(g_hWnd), nullptr);
  t0 = clock.Now();
  SetScreenMode(g_hWnd, 1);  // the same mode again: nothing
  EXPECT_EQ(clock.Now(), t0);
  t0 = clock.Now();
  SetScreenMode(g_hWnd, 2);  // through mode 0: two style changes and the 100 ms pause
  // Two style changes of 500 ms and the pause: 500 + 500 + 100.
  EXPECT_EQ(clock.Now() - t0, 1100u);
  EXPECT_EQ(g_nScreenMode, 2);
  SetFullScreen(g_hWnd, 1);  // the focus path goes directly, and the style is already full screen
  EXPECT_EQ(g_nScreenMode, 1);
  t0 = clock.Now();
  SetScreenMode(g_hWnd, 0);
  EXPECT_EQ(clock.Now() - t0, 500u);
  EXPECT_EQ(plat::get_window_style(g_hWnd), 0x82CB0000u);
  EXPECT_EQ(plat::get_menu(g_hWnd), g_hMenu);
  EXPECT_EQ(ChangeWindowStyle(0x80000000u, 0x80CB0000u), 0);  // already so: no sleep
}

// Each start has its own block, so the first is shut down before the second installs its backend.
TEST(DisplayMode, ADesktopExactlyAsWideAsThePictureStartsScaled) {
  {
    Started s(1280, 1024);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(g_nScreenMode, 1);
    EXPECT_EQ(plat::picture_mode(g_hWnd), 1);
    EXPECT_EQ(plat::picture_rect(g_hWnd).top, 152);
  }
  {
    Started s(1366, 768);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(g_nScreenMode, 0);
  }
}

TEST(DisplayMode, ACursorPutOnAPicturePointReadsBackAsThatPointInEveryMode) {
  for (int mode : {0, 1, 2}) {
    // The second desktop makes the scaled picture 1365 wide, so the factor 1365 / 1280 is not
    // whole and rounding in either direction would show.
    for (auto desk : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
      Started s(desk.first, desk.second);
      ASSERT_TRUE(s.ok);
      SetScreenMode(g_hWnd, mode);
      for (POINT p : {POINT{0, 0}, POINT{640, 360}, POINT{1, 1}, POINT{1279, 719}, POINT{77, 701}}) {
        // The event is stamped with the current time and given in picture points; the 1 ms sleep
        // lets it arrive before the cursor is read.
        s.runner->Schedule(Events({std::to_string(s.runner->Clock().Now()) + " mouse " + std::to_string(p.x) +
                                   " " + std::to_string(p.y)}));
        s.runner->Clock().Sleep(1);
        POINT q;
        QueryCursorGamePos(q);
        EXPECT_EQ(q.x, p.x) << "mode " << mode << " desk " << desk.first;
        EXPECT_EQ(q.y, p.y) << "mode " << mode << " desk " << desk.first;
      }
    }
  }
}

TEST(DisplayMode, EscapeReturnsToTheWindowAndMaximiseGoesToScaled) {
  // Set up by hand because the key events and the time limit must be in place before the start,
  // and this test runs the main loop.
  GameDir game;
  plat::headless::Config c;
  c.limit_ms = 5000;
  plat::headless::Runner r(c);
  r.Schedule(Events({"100 key down ESCAPE", "120 key up ESCAPE"}));
  r.Install();
  g_nScreenMode = 0;
  ASSERT_EQ(AppInit(nullptr), 1);
  // Maximise is sent before the loop runs, so the Escape at 100 ms finds the scaled mode to leave.
  plat::send_message(g_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(g_nScreenMode, 1);
  g_App.m_pQorBase->Run();
  EXPECT_EQ(g_nScreenMode, 0);
  AppShutdown();
  auto modes = qor_test::LogOf(r, "mode");
  // One line for each switch: maximise to 1, then Escape to 0.
  EXPECT_EQ(modes, (std::vector<std::string>{"1", "0"}));
  g_dmDesktop = DevModeA{};
}

TEST(DisplayMode, TheModeListHoldsTheScreensModesThatCanShowThePictureOrderedBySize) {
  // Another depth, a portrait mode, one smaller than the picture and a second refresh rate of
  // a size are left out.
  Started s(Started::Desktop(1920, 1080,
                             {{1920, 1080, 32}, {1280, 720, 32}, {1280, 1024, 32}, {1600, 1200, 16}, {1600, 900, 32},
                              {1080, 1920, 32}, {1024, 768, 32}, {1920, 1080, 32}}));
  ASSERT_TRUE(s.ok);
  CDirectDraw* dd = g_App.m_pDirectDraw;
  ASSERT_NE(dd, nullptr);
  // Eight modes are offered and four dropped.
  EXPECT_EQ(dd->ModeCount(), 4);
  const std::vector<std::pair<int32_t, int32_t>> listed = {{1280, 720}, {1280, 1024}, {1600, 900}, {1920, 1080}};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ModeAt(i), listed[size_t(i)]) << i;
    // FindMode must give back the index GetMode was asked for.
    EXPECT_EQ(dd->FindMode(listed[size_t(i)].first, listed[size_t(i)].second), i);
  }
  // Two of these were offered but left out, and 1366 x 768 was never offered.
  for (auto [w, h] : {std::pair{1600, 1200}, std::pair{1024, 768}, std::pair{1366, 768}}) EXPECT_EQ(dd->FindMode(w, h), -1);
  // Past the end nothing is written.
  EXPECT_EQ(ModeAt(4), (std::pair<int32_t, int32_t>{-7, -7}));
  EXPECT_EQ(ModeAt(-1), (std::pair<int32_t, int32_t>{-7, -7}));
}

TEST(DisplayMode, TheDesktopCheckPlacesTheWindowAgainOnADesktopThatChangedItsSize) {
  Started s(Started::Desktop(1920, 1080, {{1280, 720, 32}, {1600, 900, 32}, {1920, 1080, 32}}));
  ASSERT_TRUE(s.ok);
  const int32_t index = g_App.m_pDirectDraw->FindMode(1920, 1080);
  ASSERT_EQ(index, 2);
  // Puts the window and the mouse bounds at values the check would not choose, so a correction
  // shows, and so does its absence.
  auto place = [] {
    g_App.m_pWindow->SetPos(5, 6, 1286, 769);
    g_App.m_pKeyManager->SetBounds(99, 99);
  };
  // Still in that mode: nothing moves.
  place();
  EXPECT_EQ(CheckDesktopResolution(index), 1);
  EXPECT_EQ(plat::get_window_rect(g_hWnd).left, 5);
  EXPECT_EQ(plat::get_window_rect(g_hWnd).top, 6);
  EXPECT_EQ(g_App.m_pKeyManager->m_nWidth, 99);
  // The desktop now 1600 x 900: the window (1286 x 769 with its frame, caption and menu) goes to
  // the middle of it, the mouse bounds back to the picture, and the desktop's mode is captured.
  s.runner->SetDesktopSize(1600, 900);
  struct Case {
    int32_t index;
    const char* what;
  } cases[] = {{index, "the mode it had"}, {7, "a mode not listed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so a size found afterwards was captured by that call.
    g_dmDesktop = DevModeA{};
    place();
    EXPECT_EQ(CheckDesktopResolution(c.index), 1);
    const RECT r = plat::get_window_rect(g_hWnd);
    // (1600 - 1286) / 2 = 157 and, for the top, (900 - 769) / 2 = 65 after rounding down.
    EXPECT_EQ(r.left, (1600 - 1286) / 2);
    EXPECT_EQ(r.top, (900 - 769) / 2);
    EXPECT_EQ(g_App.m_pKeyManager->m_nWidth, 1280);
    EXPECT_EQ(g_App.m_pKeyManager->m_nHeight, 720);
  }
  // The last case in the loop was index 7, so this looks at the mode not listed.
  EXPECT_EQ(g_dmDesktop.dmPelsWidth, 0u) << "a mode not listed has no size to capture for";
  g_dmDesktop = DevModeA{};
  place();
  // Called again with the listed index: what is captured is the desktop's present 1600 x 900, not
  // the 1920 x 1080 that the index stands for.
  CheckDesktopResolution(index);
  EXPECT_EQ(g_dmDesktop.dmPelsWidth, 1600u);
  EXPECT_EQ(g_dmDesktop.dmPelsHeight, 900u);
}
