// The picture as the player sees it: the SDL window under a real X server, in every display
// mode, read back from the renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/screen_presenter.h"
#include "app/core/window.h"
#include "app/screen_set.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"
#include "tests/sdl/shared_backend.h"

namespace {

// Squares of 40 pixels in colours that differ from their neighbours and from black.
std::vector<uint8_t> test_card() {
  std::vector<uint8_t> card(1280 * 720 * 4);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = &card[(size_t(y) * 1280 + x) * 4];
      int bx = x / 40, by = y / 40;
      p[0] = uint8_t(40 + bx * 6);
      p[1] = uint8_t(40 + by * 11);
      p[2] = uint8_t(((bx + by) & 1) ? 230 : 90);
      p[3] = 0;
    }
  return card;
}

struct Shot {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
};

bool same_rgb(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
bool black(const uint8_t* a) { return a[0] == 0 && a[1] == 0 && a[2] == 0; }

class SdlPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    char tmpl[] = "/tmp/qor-sdl-XXXXXX";
    dir = mkdtemp(tmpl);
    // A game of one empty script: nothing to show but the test card.
    std::filesystem::create_directories(std::filesystem::path(dir) / "txt");
    std::ofstream(std::filesystem::path(dir) / "txt" / "START.TXT") << "::START\r\n";
    plat::set_program_dir(dir);
    std::string err;
    backend = shared_sdl_backend(&err);
    ASSERT_NE(backend, nullptr) << err;
    backend->Install();
    g_nScreenMode = 0;
    ASSERT_EQ(AppInit(nullptr), 1);
    card = test_card();
    plat::blit_to_window(g_hWnd, card.data(), 1280, 720, 5120, 0, 0, 1280, 720, 0, 0);
  }
  void TearDown() override {
    if (g_App.m_pQorBase) {
      g_App.m_pQorBase->Teardown();
      AppShutdown();
    }
    std::filesystem::remove_all(dir);
  }
  void PumpFor(int steps) {
    plat::Msg m;
    for (int i = 0; i < steps; ++i) {
      while (plat::peek_message(m)) {
        if (m.message != WM_PAINT) plat::dispatch_message(m);
      }
      SDL_Delay(10);
    }
  }
  // A loaded X server may map and paint late: read until two reads in a row agree.
  Shot Show() {
    PumpFor(20);
    Shot s;
    EXPECT_TRUE(backend->ReadWindowPixels(g_hWnd, s.px, s.w, s.h));
    for (int tries = 0; tries < 30; ++tries) {
      PumpFor(10);
      Shot again;
      if (!backend->ReadWindowPixels(g_hWnd, again.px, again.w, again.h)) break;
      const bool stable = again.w == s.w && again.h == s.h && again.px == s.px;
      s = std::move(again);
      if (stable) break;
    }
    return s;
  }
  const uint8_t* Card(int x, int y) const { return &card[(size_t(y) * 1280 + x) * 4]; }
  // Puts the system cursor on a client point and reads the picture point back.
  POINT CursorAt(POINT client) {
    POINT screen = client;
    plat::client_to_screen(g_hWnd, screen);
    SDL_WarpMouseGlobal(screen.x, screen.y);
    for (int tries = 0; tries < 100; ++tries) {
      SDL_PumpEvents();
      SDL_Delay(20);
      SDL_PumpEvents();
      int gx = 0, gy = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      if (gx == screen.x && gy == screen.y) break;
    }
    POINT game;
    QueryCursorGamePos(game);
    return game;
  }

  std::string dir;
  plat::sdl::SdlBackend* backend = nullptr;
  std::vector<uint8_t> card;
};

}  // namespace

TEST_F(SdlPresent, TheWindowShowsThePictureByteForByteBelowTheMenuStrip) {
  Shot s = Show();
  ASSERT_EQ(s.w, 1280);
  ASSERT_EQ(s.h, 740);
  int diffs = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (!same_rgb(s.at(x, y + 20), Card(x, y))) ++diffs;
  EXPECT_EQ(diffs, 0);
  for (POINT p : {POINT{0, 0}, POINT{640, 360}, POINT{1279, 719}}) {
    POINT g = CursorAt(p);
    EXPECT_EQ(g.x, p.x);
    EXPECT_EQ(g.y, p.y);
  }
}

TEST_F(SdlPresent, CentredFullScreenShowsThePictureOneToOneBetweenBlackBars) {
  SetScreenMode(g_hWnd, 2);
  Shot s = Show();
  int W = plat::system_metric(plat::Metric::ScreenWidth), H = plat::system_metric(plat::Metric::ScreenHeight);
  ASSERT_EQ(s.w, W);
  ASSERT_EQ(s.h, H);
  int ox = (W - 1280) / 2, oy = (H - 720) / 2;
  int diffs = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      if (!same_rgb(s.at(x + ox, y + oy), Card(x, y))) ++diffs;
  EXPECT_EQ(diffs, 0);
  if (ox > 0) {
    EXPECT_TRUE(black(s.at(ox - 1, H / 2)));
    EXPECT_TRUE(black(s.at(ox + 1280, H / 2)));
  }
  if (oy > 0) {
    EXPECT_TRUE(black(s.at(W / 2, oy - 1)));
    EXPECT_TRUE(black(s.at(W / 2, oy + 720)));
  }
  for (POINT p : {POINT{0, 0}, POINT{640, 360}, POINT{1279, 719}}) {
    POINT c{p.x + ox, p.y + oy};
    POINT g = CursorAt(c);
    EXPECT_EQ(g.x, p.x);
    EXPECT_EQ(g.y, p.y);
  }
}

TEST_F(SdlPresent, ScaledFullScreenFillsTheLargestSixteenByNineRectangle) {
  SetScreenMode(g_hWnd, 1);
  ASSERT_TRUE(g_App.m_pPresenter);
  Shot s = Show();
  const CScreenPresenter& p = *g_App.m_pPresenter;
  ASSERT_EQ(s.w, plat::system_metric(plat::Metric::ScreenWidth));
  // The middle of each square keeps its colour through the linear scaling.
  int wrong = 0;
  for (int by = 0; by < 18; ++by)
    for (int bx = 0; bx < 32; ++bx) {
      int lx = bx * 40 + 20, ly = by * 40 + 20;
      int sx = p.m_nLeft + lx * p.m_nWidth / 1280, sy = p.m_nTop + ly * p.m_nHeight / 720;
      if (!same_rgb(s.at(sx, sy), Card(lx, ly))) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // Outside the picture: black.
  if (p.m_nLeft + p.m_nWidth < s.w) {
    EXPECT_TRUE(black(s.at(s.w - 1, s.h / 2)));
  }
  if (p.m_nTop > 0) {
    EXPECT_TRUE(black(s.at(s.w / 2, 0)));
  }
  // The cursor maps back through the picture rectangle.
  for (POINT c : {POINT{p.m_nLeft, p.m_nTop}, POINT{p.m_nLeft + p.m_nWidth / 2, p.m_nTop + p.m_nHeight / 2},
                  POINT{p.m_nLeft + p.m_nWidth - 1, p.m_nTop + p.m_nHeight - 1}}) {
    POINT g = CursorAt(c);
    EXPECT_EQ(g.x, (c.x - p.m_nLeft) * 1280 / p.m_nWidth);
    EXPECT_EQ(g.y, (c.y - p.m_nTop) * 720 / p.m_nHeight);
  }
}

// The save screen's comment box as the confirmation shows it: over the picture, white, its text
// selected (the selection's highlight), the picture around it untouched, and nothing of it in
// the picture itself (so never in a thumbnail).
TEST_F(SdlPresent, TheCommentBoxShowsOverThePictureWithItsTextSelected) {
  CScreenSet* screens = Screens();
  ASSERT_NE(screens, nullptr);
  CChildEditWnd& box = screens->save.Box(100);
  box.Show(SW_SHOW);
  const std::string comment = plat::utf8_to_sjis("星の場面");
  box.SetText(comment);
  box.SetSel(0, comment.size());
  Shot s = Show();
  ASSERT_EQ(s.h, 740);
  int highlight = 0, white = 0, changed_outside = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const uint8_t* p = s.at(x, y + 20);
      const bool inside = x >= 384 && x < 384 + 512 && y >= 336 && y < 336 + 40;
      if (!inside) {
        changed_outside += !same_rgb(p, Card(x, y));
        continue;
      }
      highlight += p[0] == 215 && p[1] == 120 && p[2] == 0;
      white += p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
  EXPECT_EQ(changed_outside, 0);
  // Four characters of 36 pixels make a highlight of well over a thousand pixels; most of the
  // box is the white field.
  EXPECT_GT(highlight, 1000);
  EXPECT_GT(white, 512 * 40 / 2);
  EXPECT_EQ(std::memcmp(plat::window_picture(g_hWnd), card.data(), card.size()), 0);
  // Hidden, the box leaves the picture as it was and forgets its text.
  box.Show(SW_HIDE);
  Shot after = Show();
  int diffs = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) diffs += !same_rgb(after.at(x, y + 20), Card(x, y));
  EXPECT_EQ(diffs, 0);
  EXPECT_EQ(box.GetLine(1024), "");
}
