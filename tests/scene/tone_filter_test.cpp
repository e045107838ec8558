// The tone routines per pixel, their application to the kinds of sprite, and the two
// rectangle filters.
#include "tests/scene/sprite_fixture.h"

#include <algorithm>
#include <climits>
#include <random>

namespace {

using V = std::vector<int>;

// Runs one tone over a single 32-bit pixel. The view wraps the local array, so the result is read
// straight from px; inputs and results are in blue, green, red order.
V Toned(int type, uint8_t b, uint8_t g, uint8_t r) {
  uint8_t px[4] = {b, g, r, 77};
  CBuffer v;
  CBuffer::InitView(&v, 1, 32, 1, px);
  ApplyTone(&v, 1, 1, type);
  EXPECT_EQ(px[3], 77);  // the alpha byte is never touched
  return {px[0], px[1], px[2]};
}

class Tone : public SceneTest {};

}  // namespace

// Types 9 and -3 lie outside 1 to 8 and must give the same grey as type 1.
TEST(ToneRoutines, PixelTable) {
  struct Case {
    int type;
    V in, out;
  } cases[] = {
      {1, {255, 0, 0}, {150, 150, 150}},  {1, {0, 255, 0}, {76, 76, 76}},   {1, {0, 0, 255}, {27, 27, 27}},
      {9, {255, 0, 0}, {150, 150, 150}},  {-3, {0, 255, 0}, {76, 76, 76}},  {2, {0, 0, 0}, {0, 0, 47}},
      {2, {255, 255, 255}, {200, 248, 255}}, {3, {255, 100, 7}, {205, 81, 7}}, {4, {0, 0, 0}, {31, 0, 0}},
      {4, {255, 255, 8}, {255, 192, 6}},  {5, {0, 100, 255}, {255, 155, 0}}, {6, {9, 200, 0}, {9, 138, 95}},
      {7, {255, 0, 100}, {160, 31, 63}},  {8, {200, 100, 255}, {50, 25, 255}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Toned(c.type, uint8_t(c.in[0]), uint8_t(c.in[1]), uint8_t(c.in[2])), c.out) << "type " << c.type;
  // The negative twice gives the picture back.
  uint8_t px[8] = {1, 2, 3, 4, 250, 128, 0, 9};
  // The two pixels have different alpha bytes, 4 and 9, which must survive both passes as well.
  CBuffer v;
  CBuffer::InitView(&v, 2, 32, 1, px);
  ToneNegative(&v, 1, 2);
  ToneNegative(&v, 1, 2);
  EXPECT_EQ(Bytes(px, px + 8), (Bytes{1, 2, 3, 4, 250, 128, 0, 9}));
}

TEST(ToneRoutines, TintRectSaturatesAndClips) {
  std::vector<uint8_t> screen(size_t(1280) * 720 * 4, 255), out(screen.size(), 0);
  // The right and bottom edges belong to the rectangle: after clipping, pixels 0 and 1 of rows 0
  // and 1 change, so (1, 1) drops to 255 - 128 = 127 and (2, 2) stays 255. Source and destination
  // are the same buffer here.
  TintRect(RECT{-5, -5, 1, 1}, screen.data(), screen.data(), -128, -128, -128);
  EXPECT_EQ(screen[0], 127);
  EXPECT_EQ(screen[(1 * 1280 + 1) * 4 + 2], 127);
  EXPECT_EQ(screen[(2 * 1280 + 2) * 4], 255);
  EXPECT_EQ(screen[3], 255);
  // The changes come in red, green, blue order while the bytes lie blue first: red 255 + 200 stops
  // at 255 and blue 255 - 300 stops at 0. Row 709, just above the rectangle, keeps the zeros of
  // out.
  TintRect(RECT{1270, 710, 5000, 5000}, out.data(), screen.data(), 200, 0, -300);
  const size_t last = (size_t(719) * 1280 + 1279) * 4;
  EXPECT_EQ(out[last + 2], 255);
  EXPECT_EQ(out[last + 1], 255);
  EXPECT_EQ(out[last], 0);
  EXPECT_EQ(out[(size_t(709) * 1280 + 1279) * 4 + 1], 0);
}

// The vector rows against the plain per-byte clamp: every byte of random screens, for changes
// inside, at and far past the byte range, rectangles of every width remainder, in place or not.
TEST(ToneRoutines, TintRectEqualsThePlainClampByteForByte) {
  // A fixed seed makes each run use the same bytes. start is what the destination holds
  // beforehand, so a write outside the rectangle or to an alpha byte shows up as a difference.
  std::mt19937 rng(5);
  std::vector<uint8_t> src(size_t(1280) * 720 * 4), start(src.size());
  for (auto& b : src) b = uint8_t(rng());
  for (auto& b : start) b = uint8_t(rng());
  // The reference result. It works in 64 bits because adding a byte to INT32_MAX would overflow
  // 32, and it skips byte 3, so the destination keeps its own alpha and does not take the
  // source's.
  auto plain = [&](const RECT& rc, std::vector<uint8_t>& d, const std::vector<uint8_t>& s, int64_t r, int64_t g,
                   int64_t b) {
    for (int64_t y = std::max<int64_t>(rc.top, 0); y <= std::min<int64_t>(rc.bottom, 719); ++y)
      for (int64_t x = std::max<int64_t>(rc.left, 0); x <= std::min<int64_t>(rc.right, 1279); ++x) {
        const size_t at = size_t(y * 1280 + x) * 4;
        const int64_t add[3] = {b, g, r};
        for (int c = 0; c < 3; ++c) d[at + c] = uint8_t(std::clamp<int64_t>(s[at + c] + add[c], 0, 255));
      }
  };
  const int32_t deltas[][3] = {{0, 0, 0},     {-1, 1, 0},       {-255, 255, 7},       {-256, 256, -300},
                               {77, -77, 128}, {1000, -1000, 1}, {INT32_MAX, INT32_MIN, 3}};
  // With both edges counted, the widths after clipping are 1280, 1, 6, 1280 and 7; the last
  // rectangle has its right edge left of its left edge and must change nothing.
  const RECT rects[] = {{0, 0, 1279, 719}, {3, 5, 3, 5}, {1, 2, 6, 9}, {-10, 700, 1290, 800}, {1273, 0, 1279, 3}, {5, 5, 4, 9}};
  for (const auto& d : deltas)
    for (const RECT& rc : rects)
      for (bool in_place : {false, true}) {
        // In place, the destination starts as a copy of src and is also the source; otherwise src
        // is only read. want starts equal to a, so the final comparison covers the whole screen.
        std::vector<uint8_t> a = in_place ? src : start, want = a;
        TintRect(rc, a.data(), in_place ? a.data() : src.data(), d[0], d[1], d[2]);
        plain(rc, want, in_place ? want : src, d[0], d[1], d[2]);
        ASSERT_TRUE(a == want) << d[0] << "," << d[1] << "," << d[2] << " rect " << rc.left << "," << rc.top << " "
                               << in_place;
      }
}

TEST(ToneRoutines, FillOrBlendRectCountsRowsFromTheBottom) {
  std::vector<uint8_t> s(size_t(1280) * 720 * 4, 0);
  for (size_t i = 0; i < s.size(); i += 4) s[i] = 200, s[i + 1] = 100, s[i + 2] = 150, s[i + 3] = 9;
  auto at = [&](int x, int y) { return V{s[(size_t(y) * 1280 + x) * 4], s[(size_t(y) * 1280 + x) * 4 + 1], s[(size_t(y) * 1280 + x) * 4 + 2], s[(size_t(y) * 1280 + x) * 4 + 3]}; };
  FillOrBlendRect(RECT{0, 0, 9, 9}, 1, 0, s.data(), s.data(), 2, 3);
  EXPECT_EQ(at(0, 719), (V{3, 2, 1, 0}));
  EXPECT_EQ(at(9, 710), (V{3, 2, 1, 0}));
  EXPECT_EQ(at(9, 709), (V{200, 100, 150, 9}));
  // +50 % of (R 200, G 100, B 0) adds 100, 50, 0; -50 % of the complement subtracts 27, 77, 127.
  FillOrBlendRect(RECT{20, 0, 20, 0}, 200, 50, s.data(), s.data(), 100, 0);
  // Column 20 lies outside the first fill and still held (200, 100, 150); a blend, unlike the
  // fill, leaves alpha at 9.
  EXPECT_EQ(at(20, 719), (V{200, 150, 250, 9}));
  FillOrBlendRect(RECT{21, 0, 21, 0}, 200, -50, s.data(), s.data(), 100, 0);
  EXPECT_EQ(at(21, 719), (V{73, 23, 123, 9}));
  // Rows off the screen, either way, are left out.
  FillOrBlendRect(RECT{-10, 715, 2000, 730}, 1, 0, s.data(), s.data(), 1, 1);
  EXPECT_EQ(at(0, 0), (V{1, 1, 1, 0}));
  EXPECT_EQ(at(1279, 4), (V{1, 1, 1, 0}));
  EXPECT_EQ(at(0, 5), (V{200, 100, 150, 9}));
}

TEST_F(Tone, FramesAreTonedOnceAndStillKindsAsTheyAre) {
  // Frames 0..2 of group 0's sequence, 3 reached first by group 1 (smaller), 4 by group 2.
  std::vector<AbmFrame> f = {{0, 0, 4, 4, 0, Solid(4, 4, 255, 0, 0, 255)}, {0, 0, 4, 4, 0, Solid(4, 4, 255, 0, 0, 255)},
                             {0, 0, 4, 4, 0, Solid(4, 4, 255, 0, 0, 255)}, {1, 1, 2, 2, 1, Solid(2, 2, 255, 0, 0, 255)},
                             {0, 0, 1, 1, 2, Solid(1, 1, 255, 0, 0, 255)}};
  // Frames 0 and 2 are used by groups 0 and 1, and frame 3 by groups 1 and 2, so toning once per
  // use would treat them twice.
  Loose("f.abm", WriteAbmFrames(2, 4, 4, 3, f, {{0, 0, {0, 2, 1}}, {0, 0, {3, 0, 2}}, {0, 0, {4, 3}}}));
  CSprite s;
  // Type 5 is the negative, which undoes itself: blue 255 becomes 0 after one pass and 255 again
  // after a second, so a 0 below proves a single pass.
  g_nToneType = 5;
  ASSERT_TRUE(LoadGraphic(&s, "f", 1, nullptr, 1, 1));
  for (size_t k = 0; k < 5; ++k) {
    const CellFrame& fr = s.m_FrameTable[k];
    for (size_t i = 0; i < fr.pix.size(); i += 4) {
      if (fr.pix[i + 3] != 255) continue;
      EXPECT_EQ(fr.pix[i], 0) << "frame " << k << " byte " << i;
    }
  }
  // The rest images are toned too (frame 0's parts, at the group's size).
  EXPECT_EQ(s.m_FrameTable[5].pix[0], 0);
  EXPECT_EQ(s.m_FrameTable[6].pix[0], 0);
  // Kind 8 keeps its indices and palette; system sprites are left alone.
  CSprite pal, sys;
  // The last argument of the load is 0, which keeps the bitmap palettised. Byte 4 is the blue of
  // palette entry 1; a negative would have made it 254.
  Loose("p.bmp", WriteBmp8(4, 1, Grey(0), Bytes{1, 2, 3, 4}, true));
  ASSERT_TRUE(LoadGraphic(&pal, "p.bmp", 0, nullptr, 1, 0));
  EXPECT_EQ(pal.m_Palette[4], 1);
  Loose("c.abm", WriteAbm32(1, 1, Bytes{255, 0, 0, 255}));
  // The mark has to be set before the load, since the tone is applied during it.
  sys.m_cSystem = 1;
  ASSERT_TRUE(LoadGraphic(&sys, "c", 0, nullptr, 1, 1));
  EXPECT_EQ(sys.m_Pixels[0], 255);
}
