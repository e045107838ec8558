// The picture as the player sees it: the SDL window under a real X server, in every display
// mode, read back from each way of presenting (the renderer and the window surface).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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
#include "platform/sdl/gpu_probe.h"
#include "platform/sdl/linear_scaler.h"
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

TEST(GpuProbe, SoftwareRasterisersAndNoGlAreNoGpu) {
  struct Case {
    const char* renderer;
    bool gpu;
  } cases[] = {
      {"", false},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
      {"softpipe", false},
      {"Software Rasterizer", false},
      {"Mesa DRI swrast", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", true},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", true},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::sdl::GpuProbe::IsHardware(c.renderer), c.gpu) << c.renderer;
}

// Under Xvfb the display has no GPU: the probe's child answers (a software GL's name, or nothing
// when there is no GL) and the machine presents through the window surface.
// Defined first so that it runs before the other tests start SDL in this process.
TEST(GpuProbe, AVirtualDisplayHasNoGpu) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "SDL already runs in this process";
  plat::sdl::GpuProbe probe;
  probe.Start();
  // This process connects before the child leaves, so the server does not reset between the two.
  std::string err;
  ASSERT_NE(shared_sdl_backend(&err), nullptr) << err;
  probe.Connected();
  EXPECT_FALSE(plat::sdl::GpuProbe::IsHardware(probe.Result())) << probe.Result();
}

// One run of the engine on the test card in a real window, presenting one way.
class CardGame {
 public:
  // false (with a failure recorded) when the window could not be made.
  bool Start(plat::sdl::PresentPath path) {
    char tmpl[] = "/tmp/qor-sdl-XXXXXX";
    dir = mkdtemp(tmpl);
    // A game of one empty script: nothing to show but the test card.
    std::filesystem::create_directories(std::filesystem::path(dir) / "txt");
    std::ofstream(std::filesystem::path(dir) / "txt" / "START.TXT") << "::START\r\n";
    plat::set_program_dir(dir);
    std::string err;
    backend = shared_sdl_backend(&err);
    if (!backend) {
      ADD_FAILURE() << err;
      return false;
    }
    backend->ForcePath(path);
    backend->Install();
    g_nScreenMode = 0;
    if (AppInit(nullptr) != 1) {
      ADD_FAILURE() << "AppInit";
      return false;
    }
    EXPECT_STREQ(backend->PathName(g_hWnd),
                 path == plat::sdl::PresentPath::Renderer ? "renderer" : "surface");
    card = test_card();
    plat::blit_to_window(g_hWnd, card.data(), 1280, 720, 5120, 0, 0, 1280, 720, 0, 0);
    return true;
  }
  void Stop() {
    if (g_App.m_pQorBase) {
      g_App.m_pQorBase->Teardown();
      AppShutdown();
    }
    if (!dir.empty()) std::filesystem::remove_all(dir);
    dir.clear();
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

class SdlPresent : public ::testing::TestWithParam<plat::sdl::PresentPath>, public CardGame {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ASSERT_TRUE(Start(GetParam()));
  }
  void TearDown() override { Stop(); }
  void ExpectCard(const Shot& s, const SDL_Rect& at) const;
};

}  // namespace

TEST_P(SdlPresent, TheWindowShowsThePictureByteForByteBelowTheMenuStrip) {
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

TEST_P(SdlPresent, CentredFullScreenShowsThePictureOneToOneBetweenBlackBars) {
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

TEST_P(SdlPresent, ScaledFullScreenFillsTheLargestSixteenByNineRectangle) {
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
TEST_P(SdlPresent, TheCommentBoxShowsOverThePictureWithItsTextSelected) {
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

// The picture shown in the window at its place, as the picture itself (1:1) or as our scaler
// makes it (display mode 1): what each path must show.
std::vector<uint8_t> expected_picture(const std::vector<uint8_t>& card, const SDL_Rect& at) {
  if (at.w == 1280 && at.h == 720) return card;
  plat::sdl::LinearScaler sc;
  sc.Configure(1280, 720, at.w, at.h);
  std::vector<uint8_t> out(size_t(at.w) * at.h * 4);
  sc.Scale(card.data(), 5120, RECT{0, 0, at.w, at.h}, out.data(), at.w * 4);
  return out;
}

SDL_Rect picture_place() {
  if (g_nScreenMode == 0) return SDL_Rect{0, 20, 1280, 720};
  const RECT r = CurrentPictureRect();
  return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// How far the shot's picture area is from `want`: the largest difference of one colour byte,
// and the share of pixels off by more than 2.
struct Difference {
  int largest = 0;
  double share_over_2 = 0;
};
Difference difference(const Shot& s, const SDL_Rect& at, const std::vector<uint8_t>& want) {
  Difference d;
  size_t over = 0;
  for (int y = 0; y < at.h; ++y)
    for (int x = 0; x < at.w; ++x) {
      const uint8_t* a = s.at(at.x + x, at.y + y);
      const uint8_t* b = &want[(size_t(y) * at.w + x) * 4];
      int worst = 0;
      for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
      d.largest = std::max(d.largest, worst);
      if (worst > 2) ++over;
    }
  d.share_over_2 = double(over) / (double(at.w) * at.h);
  return d;
}

// Two linear filters agree but for their rounding: SDL's software renderer weighs in 128ths
// of a pixel, ours and a GPU's in 256ths, so hard edges may differ by a few steps.
void expect_close(const Difference& d) {
  EXPECT_LE(d.largest, 8);
  EXPECT_LT(d.share_over_2, 0.02);
}

// The shot holds the card at `at`: exactly, or as closely as two linear filters agree where the
// renderer scales.
void SdlPresent::ExpectCard(const Shot& s, const SDL_Rect& at) const {
  ASSERT_GE(s.w, at.x + at.w);
  ASSERT_GE(s.h, at.y + at.h);
  const Difference d = difference(s, at, expected_picture(card, at));
  if (at.w != 1280 && GetParam() == plat::sdl::PresentPath::Renderer) expect_close(d);
  else EXPECT_EQ(d.largest, 0);
}

// Every switch of the display mode, to full screen and back to the window, each way: the whole
// frame is right after it and the cursor maps through the picture's new place; then a change of
// a few pixels reaches the window where it is (the surface path sends and scales only what the
// change reaches) and the whole frame is still right afterwards.
TEST_P(SdlPresent, EverySwitchOfModeShowsTheFrameAndMapsTheCursor) {
  int from = 0;
  for (int mode : {2, 1, 0, 1, 2, 0}) {
    SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(mode));
    from = mode;
    SetScreenMode(g_hWnd, mode);
    {
      const Shot s = Show();
      const SDL_Rect at = picture_place();
      if (mode == 0) {
        EXPECT_EQ(s.w, 1280);
        EXPECT_EQ(s.h, 740);
      } else {
        EXPECT_EQ(s.w, plat::system_metric(plat::Metric::ScreenWidth));
        EXPECT_EQ(s.h, plat::system_metric(plat::Metric::ScreenHeight));
      }
      ExpectCard(s, at);
      // In the window the client area is the picture (below the strip); in full screen the
      // client area is the screen and the picture lies at `at`.
      const int dx = mode == 0 ? 0 : at.x, dy = mode == 0 ? 0 : at.y;
      for (POINT p : {POINT{0, 0}, POINT{at.w / 2, at.h / 2}, POINT{at.w - 1, at.h - 1}}) {
        const POINT g = CursorAt(POINT{p.x + dx, p.y + dy});
        EXPECT_EQ(g.x, p.x * 1280 / at.w);
        EXPECT_EQ(g.y, p.y * 720 / at.h);
      }
    }
    std::vector<uint8_t> square(size_t(37) * 23 * 4);
    for (size_t i = 0; i < square.size(); ++i) square[i] = uint8_t(i * 7 + mode * 50);
    plat::blit_to_window(g_hWnd, square.data(), 37, 23, 37 * 4, 601, 333, 37, 23, 0, 0);
    for (int y = 0; y < 23; ++y)
      std::memcpy(&card[(size_t(333 + y) * 1280 + 601) * 4], &square[size_t(y) * 37 * 4], 37 * 4);
    ExpectCard(Show(), picture_place());
  }
}

// The two ways of presenting show the same frame: the same pixels in the window and in full
// screen at 1:1 (the menu strip and the black bars included); scaled, the same within the
// rounding of the two linear filters.
TEST(SdlPaths, BothWaysShowTheSameFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    Shot shots[2];
    SDL_Rect at{};
    for (int k = 0; k < 2; ++k) {
      CardGame g;
      ASSERT_TRUE(g.Start(k == 0 ? plat::sdl::PresentPath::Renderer : plat::sdl::PresentPath::Surface));
      SetScreenMode(g_hWnd, mode);
      shots[k] = g.Show();
      at = picture_place();
      g.Stop();
    }
    ASSERT_EQ(shots[0].w, shots[1].w);
    ASSERT_EQ(shots[0].h, shots[1].h);
    if (mode != 1) {
      size_t diffs = 0;
      for (size_t i = 0; i < shots[0].px.size(); i += 4)
        if (!same_rgb(&shots[0].px[i], &shots[1].px[i])) ++diffs;
      EXPECT_EQ(diffs, 0u);
    } else {
      std::vector<uint8_t> surface(size_t(at.w) * at.h * 4);
      for (int y = 0; y < at.h; ++y)
        std::memcpy(&surface[size_t(y) * at.w * 4], shots[1].at(at.x, at.y + y), size_t(at.w) * 4);
      expect_close(difference(shots[0], at, surface));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SdlPresent,
                         ::testing::Values(plat::sdl::PresentPath::Renderer, plat::sdl::PresentPath::Surface),
                         [](const auto& info) {
                           return info.param == plat::sdl::PresentPath::Renderer ? "Renderer" : "Surface";
                         });

namespace {

// A changed source rectangle reaches only the destination pixels its Reach names: a scale of
// the whole picture after the change differs from the one before nowhere else. Sizes of the
// display modes' pictures, up and down, and rectangles at the edges and inside.
TEST(LinearScaler, AChangeReachesNoPixelOutsideItsReach) {
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1920, 1080}, {1365, 768}, {1280, 720}, {1024, 576}};
  const RECT changes[] = {{0, 0, 1, 1}, {601, 333, 638, 356}, {1279, 719, 1280, 720}, {0, 700, 1280, 720}};
  std::vector<uint8_t> src(size_t(1280) * 720 * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 31 + (i >> 12));
  for (const Size& sz : sizes) {
    plat::sdl::LinearScaler sc;
    sc.Configure(1280, 720, sz.w, sz.h);
    std::vector<uint8_t> before(size_t(sz.w) * sz.h * 4), after(before.size());
    sc.Scale(src.data(), 5120, RECT{0, 0, sz.w, sz.h}, before.data(), sz.w * 4);
    for (const RECT& c : changes) {
      std::vector<uint8_t> changed = src;
      for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x) changed[(size_t(y) * 1280 + x) * 4 + 1] ^= 0x55;
      sc.Scale(changed.data(), 5120, RECT{0, 0, sz.w, sz.h}, after.data(), sz.w * 4);
      const RECT r = sc.Reach(c);
      int outside = 0, inside = 0;
      for (int y = 0; y < sz.h; ++y)
        for (int x = 0; x < sz.w; ++x) {
          if (std::memcmp(&before[(size_t(y) * sz.w + x) * 4], &after[(size_t(y) * sz.w + x) * 4], 4) == 0) continue;
          const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          (in ? inside : outside)++;
        }
      EXPECT_EQ(outside, 0) << sz.w << "x" << sz.h << " change at " << c.left << "," << c.top;
      EXPECT_GT(inside, 0) << sz.w << "x" << sz.h;
      // A part scaled alone is the same as that part of the whole.
      std::vector<uint8_t> part(size_t(r.right - r.left) * (r.bottom - r.top) * 4);
      sc.Scale(changed.data(), 5120, r, part.data(), (r.right - r.left) * 4);
      for (int y = r.top; y < r.bottom; ++y)
        EXPECT_EQ(std::memcmp(&part[size_t(y - r.top) * (r.right - r.left) * 4], &after[(size_t(y) * sz.w + r.left) * 4],
                              size_t(r.right - r.left) * 4),
                  0);
    }
  }
}

// Scaling keeps flat colours and puts each destination pixel between its source neighbours.
TEST(LinearScaler, SamplesBetweenTheNeighbouringSourcePixels) {
  // Two columns' worth of steps across, up to 1920: every destination pixel lies between the
  // values of the two source pixels around its centre.
  std::vector<uint8_t> src(size_t(1280) * 720 * 4);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = &src[(size_t(y) * 1280 + x) * 4];
      p[0] = uint8_t(x & 1 ? 200 : 10), p[1] = 77, p[2] = uint8_t(y), p[3] = 0;
    }
  plat::sdl::LinearScaler sc;
  sc.Configure(1280, 720, 1920, 1080);
  std::vector<uint8_t> out(size_t(1920) * 1080 * 4);
  sc.Scale(src.data(), 5120, RECT{0, 0, 1920, 1080}, out.data(), 1920 * 4);
  for (int y = 0; y < 1080; y += 7)
    for (int x = 0; x < 1920; x += 5) {
      const uint8_t* p = &out[(size_t(y) * 1920 + x) * 4];
      ASSERT_EQ(p[1], 77);
      ASSERT_EQ(p[3], 0);
      const double u = (x + 0.5) * 1280 / 1920 - 0.5, v = (y + 0.5) * 720 / 1080 - 0.5;
      const int x0 = std::clamp(int(std::floor(u)), 0, 1279), x1 = std::min(x0 + 1, 1279);
      const int lo = std::min(x0 & 1 ? 200 : 10, x1 & 1 ? 200 : 10), hi = std::max(x0 & 1 ? 200 : 10, x1 & 1 ? 200 : 10);
      ASSERT_GE(p[0], lo) << x;
      ASSERT_LE(p[0], hi) << x;
      // Down the rows: within a step of the exact weight of the two rows around the centre.
      const int y0 = std::clamp(int(std::floor(v)), 0, 719), y1 = std::min(y0 + 1, 719);
      const double f = std::clamp(v - y0, 0.0, 1.0);
      const double want = double(uint8_t(y0)) + (double(uint8_t(y1)) - double(uint8_t(y0))) * f;
      ASSERT_NEAR(p[2], want, 1.01) << y;
    }
}

}  // namespace
