// The virtual screens, their copies and blits, presenting into the window's picture, and the
// dirty rectangles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "gfx/display_caps.h"
#include "gfx/draw_rect.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "scene/raster.h"

namespace {

intptr_t test_proc(HWND h, uint32_t m, uintptr_t w, intptr_t l) { return plat::def_window_proc(h, m, w, l); }

// The runner is made and installed on the first call and shared by the tests after that. It is not
// deleted, so it stays in place until the process ends.
plat::headless::Runner& runner() {
  static plat::headless::Runner* r = [] {
    auto* x = new plat::headless::Runner(plat::headless::Config{});
    x->Install();
    return x;
  }();
  return *r;
}

HWND test_window() {
  static HWND h = [] {
    runner();
    plat::register_window_class("GFXTEST", test_proc);
    plat::WindowCreate wc;
    wc.class_name = "GFXTEST";
    return plat::create_window(wc);
  }();
  return h;
}

// The log grows over the whole run and is not cleared here, so callers compare counts taken before
// and after.
int count_boxes() {
  int n = 0;
  for (const auto& line : runner().LogLines())
    if (line.find("\tbox\t") != std::string::npos && line.find("VirtualScreen") != std::string::npos) ++n;
  return n;
}

uint8_t* px(uint8_t* bits, int x, int y) { return bits + (size_t(y) * 1280 + x) * 4; }

void pattern(uint8_t* bits, uint8_t salt) {
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      uint8_t* p = px(bits, x, y);
      // The low bytes of x and y go into blue and green and their high bits into the two halves of
      // red, which makes the colour different at each position: (1279, 719) has 4 in the low half
      // and 2 in the high half, so red is 0x24. The salt in alpha tells one pattern from another.
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x >> 8 | y >> 8 << 4), p[3] = salt;
    }
}

class Screens : public ::testing::Test {
 protected:
  // The screens, the screen mode and the MMX flag are globals, so each test gets them set afresh;
  // TearDown puts the mode back because one test switches it to 1.
  void SetUp() override {
    g_nScreenMode = 0;
    g_App.m_nUseMmx = 1;
    ASSERT_EQ(VsCreateScreens(test_window(), &g_App.m_nUseMmx), 1);
  }
  void TearDown() override {
    VsReleaseScreens();
    g_nScreenMode = 0;
  }
};

}  // namespace

TEST_F(Screens, FourZeroedScreensWithViewsAndPresentScreen) {
  for (VirtualScreen* vs : {g_pVsScene, g_pVsCompose, g_pVsPrevious, g_pVsDisplay}) {
    ASSERT_NE(vs, nullptr);
    EXPECT_EQ(vs->m_Header.biWidth, 1280);
    EXPECT_EQ(vs->m_Header.biHeight, -720);
    EXPECT_EQ(vs->m_Header.biSizeImage, 3686400u);
    EXPECT_EQ(vs->m_pcBits[0] | vs->m_pcBits[3686399], 0);
  }
  EXPECT_EQ(g_pSceneBits, g_pVsScene->m_pcBits);
  EXPECT_EQ(g_pDisplayBits, g_pVsDisplay->m_pcBits);
  EXPECT_EQ(g_pVsPresent, g_pVsDisplay);
  EXPECT_EQ(g_DisplayView.m_pcPix, g_pDisplayBits);
  EXPECT_EQ(g_ComposeView.m_pcPix, g_pComposeBits);
  EXPECT_EQ(g_DisplayView.m_pnMmx, &g_App.m_nUseMmx);
  EXPECT_EQ(g_ComposeView.m_nPitch, 5120);
}

TEST(ScreensStartUp, AnyFailedScreenFailsTheWholeSetUp) {
  const int before = count_boxes();
  // This test stands outside the fixture, whose SetUp demands that creation works.
  g_nVsBitCount = 0;  // no DIB section can be made at this depth
  EXPECT_EQ(VsCreateScreens(test_window(), &g_App.m_nUseMmx), 0);
  // Restored at once, since later tests create their screens with this global depth.
  g_nVsBitCount = 32;
  // Four boxes for four screens: the set-up goes on after the first failure instead of stopping
  // there.
  EXPECT_EQ(count_boxes() - before, 4);
  EXPECT_EQ(g_pVsScene, nullptr);
  EXPECT_EQ(g_pVsDisplay, nullptr);
  EXPECT_EQ(g_pDisplayBits, nullptr);
  EXPECT_EQ(g_pVsPresent, nullptr);
  // Drawing on missing screens does nothing.
  VsFill(g_pVsDisplay, 0xFFFFFF);
  VsCopyRect(0, 0, 1279, 719, 0, 0, g_pVsScene, g_pVsDisplay);
  VsPresent(0, 0, 1279, 719, nullptr, 0, 0);
}

TEST_F(Screens, CopyRectSamePlaceAndMoved) {
  pattern(g_pSceneBits, 1);
  // The corners are inclusive, so 0 to 1279 and 0 to 719 name the whole screen. The 1, 0 of the
  // second call puts column 0 at column 1, and the last column drops off.
  VsCopyRect(0, 0, 1279, 719, 0, 0, g_pVsScene, g_pVsCompose);
  EXPECT_EQ(std::memcmp(g_pSceneBits, g_pComposeBits, 3686400), 0);
  VsCopyRect(0, 0, 1279, 719, 1, 0, g_pVsScene, g_pVsDisplay);
  EXPECT_EQ(px(g_pDisplayBits, 0, 5)[3], 0);  // column 0 untouched
  EXPECT_EQ(std::memcmp(px(g_pDisplayBits, 1, 5), px(g_pSceneBits, 0, 5), 1279 * 4), 0);
  // Off the screens or inside-out: nothing, and nothing outside is touched.
  VsCopyRect(-100, -100, 5000, 5000, -7, 3, g_pVsScene, g_pVsPrevious);
  VsCopyRect(10, 10, 5, 5, 0, 0, g_pVsScene, g_pVsPrevious);
  // Within one screen, moved down: rows are read before they are overwritten.
  VsCopyRect(0, 0, 1279, 100, 0, 1, g_pVsScene, g_pVsScene);
  // Copied from the top, row 0 would have spread down to here and left 0 instead of 100.
  EXPECT_EQ(px(g_pSceneBits, 7, 101)[1], 100);
  EXPECT_EQ(px(g_pSceneBits, 7, 1)[1], 0);
}

TEST_F(Screens, PresentCopiesIntoTheWindowPictureClamped) {
  HWND hwnd = test_window();
  pattern(g_pDisplayBits, 9);
  VsPresent(0, 0, 2000, 719, nullptr, 0, 0);  // right beyond the screen: up to its edge
  const uint8_t* pic = plat::window_picture(hwnd);
  EXPECT_EQ(std::memcmp(pic, g_pDisplayBits, 3686400), 0);
  VsFill(g_pVsDisplay, 0x00000000);
  pattern(g_pDisplayBits, 3);
  px(g_pDisplayBits, 4, 0)[0] = 0xEE;
  // Bottom is inclusive, so 0 still means one row. Of columns 0 to 10, the one at 4 carries the
  // mark 0xEE, and row 1 keeps alpha 9 from the first pattern.
  VsPresent(0, -5, 10, 0, nullptr, 0, 0);  // top -5 starts at row 0
  EXPECT_EQ(pic[4 * 4], 0xEE);
  EXPECT_EQ(pic[3], 3);
  EXPECT_EQ(pic[5120 + 3], 9);  // row 1 not copied
  VsPresent(0, 0, 1279, 719, nullptr, 5000, 5000);  // x and y limited to the picture: nothing
  VsPresent(0, 0, 1279, 719, nullptr, -5, -5);      // limited to 0
  EXPECT_EQ(std::memcmp(pic, g_pDisplayBits, 3686400), 0);
}

TEST(DrawRect, AccumulatesTheUnionAndTakes) {
  CDrawRect r;
  r.Add(10, 10, 10, 10, 5, 5);
  r.Add(100, 0, 100, 0, 10, 10);
  RECT s, d;
  // Right and bottom are exclusive: (10, 10) to (15, 15) joined with (100, 0) to (110, 10) gives
  // (10, 0) to (110, 15). Taking the rectangle also empties it, so a second Take returns zeros.
  r.Take(&s, &d);
  EXPECT_EQ(d.left, 10);
  EXPECT_EQ(d.top, 0);
  EXPECT_EQ(d.right, 110);
  EXPECT_EQ(d.bottom, 15);
  EXPECT_EQ(s.right, 110);
  EXPECT_EQ(r.m_bValid, 0);
  r.Take(&s, &d);
  EXPECT_EQ(d.right, 0);
  // An empty rectangle takes no part in a union.
  r.Add(0, 0, 0, 0, 0, 0);
  r.Add(5, 6, 5, 6, 2, 3);
  r.Add(50, 50, 50, 50, 0, 9);
  // Had the 0 x 9 rectangle counted, right would be 50 and bottom 59 instead of 5 + 2 = 7 and 6 +
  // 3 = 9.
  r.Take(&s, &d);
  EXPECT_EQ(d.left, 5);
  EXPECT_EQ(d.bottom, 9);
  EXPECT_EQ(d.right, 7);
}

TEST_F(Screens, ScopePresentsOnceOrCollectsInMode1) {
  HWND hwnd = test_window();
  VsFill(g_pVsDisplay, 0x000000);
  VsPresent(0, 0, 1279, 719, nullptr, 0, 0);
  const uint8_t* pic = plat::window_picture(hwnd);
  { CUBitBlt nothing; }
  EXPECT_EQ(pic[0], 0);
  VsFill(g_pVsDisplay, 0x0000FF);  // red
  {
    CUBitBlt b;
    // The two rectangles are joined and copied when b is destroyed. Column 110 and row 15 are the
    // first ones outside the union, so they stay black.
    b.Add(10, 10, 10, 10, 5, 5);
    b.Add(100, 0, 100, 0, 10, 10);
    EXPECT_EQ(pic[(0 * 1280 + 100) * 4 + 2], 0);  // not before the scope ends
  }
  EXPECT_EQ(pic[(0 * 1280 + 100) * 4 + 2], 255);
  EXPECT_EQ(pic[(14 * 1280 + 10) * 4 + 2], 255);
  EXPECT_EQ(pic[(15 * 1280 + 10) * 4 + 2], 0);
  EXPECT_EQ(pic[(0 * 1280 + 110) * 4 + 2], 0);
  // In mode 1 the end of the scope adds to g_App.m_pDrawRect instead of presenting. That pointer
  // refers to a local here and has to be cleared before the test returns.
  g_nScreenMode = 1;
  CDrawRect collected;
  g_App.m_pDrawRect = &collected;
  VsFill(g_pVsDisplay, 0x00FF00);
  {
    CUBitBlt b;
    b.Add(200, 200, 200, 200, 4, 4);
  }
  g_App.m_pDrawRect = nullptr;
  EXPECT_EQ(pic[(200 * 1280 + 200) * 4 + 1], 0);  // nothing drawn yet
  EXPECT_EQ(collected.m_bValid, 1);
  EXPECT_EQ(collected.m_rcDst.right, 204);
}

TEST_F(Screens, BlitIndexedClipsAndKeepsIndexZero) {
  std::vector<uint8_t> img(30 * 2);
  for (int x = 0; x < 30; ++x) img[x] = img[30 + x] = uint8_t(x % 3 == 0 ? 0 : x);
  RgbQuad pal[256];
  for (int i = 0; i < 256; ++i) pal[i] = RgbQuad{uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 99};
  VsFill(g_pVsCompose, 0x00010101);
  for (int x = 0; x < 40; ++x) px(g_pComposeBits, x, 0)[3] = 7;
  // Starting at (-10, -1), screen row 0 shows image row 1 from column 10, so 20 of the 30 columns
  // are visible. Index 0 leaves the target pixel alone; other indices write the palette colour
  // with alpha 0, whatever the palette's fourth byte says.
  VsBlitIndexed(pal, img.data(), -10, g_pVsCompose, -1, 30, 2);
  for (int x = 0; x < 25; ++x) {
    const uint8_t* p = px(g_pComposeBits, x, 0);
    const int i = x + 10;
    if (x >= 20 || i % 3 == 0) {
      EXPECT_EQ(p[0], 1) << x;
      EXPECT_EQ(p[3], 7) << x;
    } else {
      EXPECT_EQ(p[0], i);
      EXPECT_EQ(p[2], i + 2);
      EXPECT_EQ(p[3], 0);
    }
  }
  EXPECT_EQ(px(g_pComposeBits, 1, 1)[0], 1);  // only the second image row was visible
  g_pVsCompose->m_aPalette[1] = RgbQuad{50, 60, 70, 0};
  // A null palette means the screen's own m_aPalette. Image column 1, which has index 1, lands at
  // 1275 + 1.
  VsBlitIndexed(nullptr, img.data(), 1275, g_pVsCompose, 719, 30, 2);
  EXPECT_EQ(px(g_pComposeBits, 1276, 719)[0], 50);
  VsBlitIndexed(pal, img.data(), 1280, g_pVsCompose, 0, 30, 2);
  VsBlitIndexed(pal, img.data(), INT32_MIN, g_pVsCompose, INT32_MAX, INT32_MAX, 2);
}

TEST_F(Screens, BlitImageOpaqueAdditiveOrFaded) {
  std::vector<uint8_t> img(4 * 2 * 4);
  for (size_t i = 0; i < img.size(); i += 4) img[i] = 200, img[i + 3] = 128;
  VsFill(g_pVsCompose, 0x000000);
  for (int x = 0; x < 8; ++x) px(g_pComposeBits, x, 0)[0] = 100, px(g_pComposeBits, x, 0)[3] = 0;
  VsBlitImage(4, g_pVsCompose, -2, img.data(), 0, 2, 0, 255);  // opaque: alpha copied too
  EXPECT_EQ(px(g_pComposeBits, 0, 0)[0], 200);
  EXPECT_EQ(px(g_pComposeBits, 1, 0)[3], 128);
  EXPECT_EQ(px(g_pComposeBits, 2, 0)[0], 100);
  g_App.m_nUseMmx = 0;
  // Both paths come out at 199 for blue: 100 * 254 >> 8 is 99, and so is 100 * 127 >> 7 in the
  // pair path. They differ in alpha, which stays 0 here and becomes 128 * 127 >> 7 = 127 there.
  VsBlitImage(4, g_pVsCompose, 4, img.data(), 0, 1, 0, 254);  // plain: alpha left
  EXPECT_EQ(px(g_pComposeBits, 4, 0)[0], 100 + ((100 * 254) >> 8));
  EXPECT_EQ(px(g_pComposeBits, 4, 0)[3], 0);
  g_App.m_nUseMmx = 1;
  for (int x = 4; x < 8; ++x) px(g_pComposeBits, x, 1)[0] = 100;
  VsBlitImage(4, g_pVsCompose, 4, img.data(), 1, 1, 0, 254);  // pair: alpha blended
  EXPECT_EQ(px(g_pComposeBits, 4, 1)[0], 100 + ((100 * 127) >> 7));
  EXPECT_EQ(px(g_pComposeBits, 4, 1)[3], (128 * 127) >> 7);
  // 199 + 200 goes past 255 and is held there.
  VsBlitImage(4, g_pVsCompose, 4, img.data(), 1, 1, 1, 0);  // additive
  EXPECT_EQ(px(g_pComposeBits, 4, 1)[0], 255);
}

TEST_F(Screens, RasterWrappersStepTheState) {
  auto q = std::make_unique<CQorBase>();
  g_App.m_pQorBase = q.get();
  struct Case {
    int32_t before, after, result;
  };
  // Stepped calls: the start and a run raise the amplitude to 4; each fade-out step lowers it
  // by 2, and the fade ends when it reaches 0.
  const Case cases[] = {{1, 2, 0}, {2, 2, 0}, {3, 3, 0}, {3, 0, 1}, {0, 0, 0}};
  for (auto* fn : {VsApplyWave, VsApplyWave2, VsApplyShake})
    for (const Case& c : cases) {
      // Just the state is set before each call; the amplitude carries over from one case to the
      // next, so their order matters. It falls from 4 to 2 and then to 0 in the two fade-out
      // cases, and the second of these returns 1.
      q->m_nRasterState = c.before;
      EXPECT_EQ(fn(g_pVsScene, 1), c.result);
      EXPECT_EQ(q->m_nRasterState, c.after) << c.before;
    }
  // The tables the cross-fades and screens read.
  EXPECT_EQ(q->m_abyBlend[128][200][100], 150);
  // The first index is the weight of the second: 255 gives the second index unchanged, 0 the
  // third.
  EXPECT_EQ(q->m_abyBlend[255][77][3], 77);
  EXPECT_EQ(q->m_abyBlend[0][77][3], 3);
  EXPECT_EQ(q->m_abyBlend[128][255][255], 255);  // 128 + 127, capped
  EXPECT_EQ(q->m_abyMul[255][201], 201);
  g_App.m_pQorBase = nullptr;
}

TEST(Mul255, Table) {
  AllocMul255Table();
  BuildMul255Table();
  ASSERT_NE(g_ppbyMul255, nullptr);
  EXPECT_EQ(g_ppbyMul255[255][255], 255);
  EXPECT_EQ(g_ppbyMul255[128][255], 128);
  EXPECT_EQ(g_ppbyMul255[100][200], 78);
  EXPECT_EQ(g_ppbyMul255[0][200], 0);
  FreeMul255Table();
  EXPECT_EQ(g_ppbyMul255, nullptr);
}

TEST(DisplayCaps, ReadsTheDesktopOnce) {
  runner();  // the headless desktop: 1920 x 1080 at 32 bits
  EXPECT_EQ(QueryDisplayCaps(0), 0);
  // Holds as long as nothing earlier in the process has filled this global, because an argument of
  // 0 does not query.
  EXPECT_EQ(g_dmDesktop.dmPelsWidth, 0u);
  EXPECT_EQ(QueryDisplayCaps(1), 0);
  EXPECT_EQ(g_dmDesktop.dmSize, 156);
  EXPECT_EQ(g_dmDesktop.dmPelsWidth, 1920u);
  EXPECT_EQ(g_dmDesktop.dmPelsHeight, 1080u);
  EXPECT_EQ(g_dmDesktop.dmBitsPerPel, 32u);
  EXPECT_EQ(g_dmDesktop.dmFields & (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT),
            DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
  g_dmDesktop.dmBitsPerPel = 7;
  QueryDisplayCaps(1);  // known already: left as it is
  EXPECT_EQ(g_dmDesktop.dmBitsPerPel, 7u);
}
