// Index tables, stretches, reductions, zoom and rotation on small patterns.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "gfx/scale.h"
#include "pixel_image.h"

TEST(Scale, IndexTables) {
  EXPECT_EQ(BuildIndexTable(10, 4, 0, 4), (std::vector<int32_t>{0, 3, 5, 8}));
  EXPECT_EQ(BuildIndexTable(4, 8, 0, 8), (std::vector<int32_t>{0, 1, 1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(BuildIndexTable(4, 8, 5, 3), (std::vector<int32_t>{3, 3, 3}));
  EXPECT_EQ(BuildIndexTable(3, 3, 0, 3), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(BuildIndexTable(0, 3, 0, 3).empty());
}

namespace {
// Blue holds the column and green the row, so a result tells which source pixel it came from; the
// alpha of 200 and up shows whether source alpha leaked into a target.
void fill_pattern(TestImage& img) {
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.set(x, y, uint8_t(x), uint8_t(y), uint8_t(x * 16 + y), uint8_t(200 + x));
}
}  // namespace

TEST(Scale, StretchSamplesByTheTablesAndKeepsTargetAlpha) {
  TestImage src(10, 4), dst(8, 8);
  fill_pattern(src);
  for (auto& b : dst.px) b = 0x33;
  BufStretchBlit(&dst.buf, 2, 1, 4, 8, &src.buf, 0, 0, 10, 4, 0);  // height cut to 7
  const int cols[] = {0, 3, 5, 8};
  const auto rows = BuildIndexTable(4, 7, 0, 7);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t* d = dst.at(x, y);
      if (x >= 2 && x < 6 && y >= 1) {
        const uint8_t* s = src.at(cols[x - 2], rows[y - 1]);
        ASSERT_EQ(std::memcmp(d, s, 3), 0) << x << "," << y;
        ASSERT_EQ(d[3], 0x33);
      } else {
        ASSERT_EQ(d[0], 0x33);
      }
    }
}

TEST(Scale, StretchWithAlphaBlendsAndClipsEverywhere) {
  TestImage src(2, 2), dst(4, 4);
  src.set(0, 0, 200, 0, 0, 128);
  src.set(1, 0, 200, 0, 0, 128);
  src.set(0, 1, 200, 0, 0, 128);
  src.set(1, 1, 200, 0, 0, 128);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) dst.set(x, y, 100, 0, 0, 9);
  // Starting at (-1, -1) leaves 3 x 3 of the 4 x 4 target pixels. With alpha 128 the blend goes
  // half way, 100 + (200 - 100) * 128 / 256 = 150, and the target keeps its own alpha of 9.
  BufStretchBlit(&dst.buf, -1, -1, 4, 4, &src.buf, 0, 0, 2, 2, 1);
  EXPECT_EQ(dst.at(0, 0)[0], 150);
  EXPECT_EQ(dst.at(0, 0)[3], 9);
  EXPECT_EQ(dst.at(3, 3)[0], 100);  // outside the 3 x 3 that remained
  // Sizes and positions outside every buffer draw nothing and touch nothing.
  const int32_t bad[][8] = {{0, 0, INT32_MAX, INT32_MAX, 0, 0, 2, 2}, {INT32_MIN, 0, INT32_MAX, 4, 0, 0, 2, 2},
                            {0, 0, 4, 4, -5, -5, 20, 20},             {0, 0, 4, 4, 1, 1, INT32_MAX, 3},
                            {0, 0, -4, 4, 0, 0, 2, 2},                {0, 0, 4, 4, 0, 0, 0, 2}};
  // No pixel is compared after these calls; a failure shows as a crash or a sanitizer report,
  // since the test images are exactly as large as their pixels.
  for (auto& b : bad) BufStretchBlit(&dst.buf, b[0], b[1], b[2], b[3], &src.buf, b[4], b[5], b[6], b[7], 1);
}

TEST(Scale, ShrinkAveragesBlocks) {
  TestImage src(8, 8), d2(4, 4), d4(2, 2);
  fill_pattern(src);
  for (auto& b : d2.px) b = 7;
  // Width and height count target pixels, so 4 x 4 takes 8 x 8 from the source. Target (1, 2)
  // averages columns 2 and 3 of rows 4 and 5: blue is 10 >> 2 = 2 and green 18 >> 2 = 4, the
  // remainder being dropped.
  BufShrink2(&d2.buf, 0, 0, 4, 4, &src.buf, 0, 0);
  // Column x of block j: x = 2j, 2j+1: B sum = 4j*2 + 2 -> (8j+2)>>2 = 2j.
  EXPECT_EQ(d2.at(1, 2)[0], (2 + 3 + 2 + 3) >> 2);
  EXPECT_EQ(d2.at(1, 2)[1], (4 + 4 + 5 + 5) >> 2);
  EXPECT_EQ(d2.at(1, 2)[3], 7);
  BufShrink4(&d4.buf, 0, 0, 2, 2, &src.buf, 0, 0);
  int sum = 0;
  for (int y = 4; y < 8; ++y)
    for (int x = 0; x < 4; ++x) sum += src.at(x, y)[2];
  EXPECT_EQ(d4.at(0, 1)[2], sum >> 4);
  // A block reaching past the source is left out, and so is anything off the target.
  TestImage d(4, 4);
  BufShrink2(&d.buf, -1, 0, 10, 10, &src.buf, 3, 0);
  EXPECT_EQ(d.at(0, 0)[0], (5 + 6 + 5 + 6) >> 2);
  EXPECT_EQ(d.at(1, 0)[0], 0);  // would need source columns 7 and 8
  BufShrink4(&d.buf, 0, 0, INT32_MAX, INT32_MAX, &src.buf, -8, INT32_MIN);
}

TEST(Scale, ZoomRectangles) {
  TestImage src(1280, 720), dst(1280, 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) src.set(x, y, uint8_t(x), uint8_t(x >> 8), uint8_t(y), uint8_t(y >> 8));
  ZoomRect r{1, 2, 3, 4};
  BufZoomCentre(&src.buf, &dst.buf, 2.0, &r, 1);
  EXPECT_EQ(r.w, 3);  // reported only when z < 1
  // The 640 x 360 centre crop at (320, 180) fills the whole target.
  EXPECT_EQ(std::memcmp(dst.at(0, 0), src.at(320, 180), 3), 0);
  // The last column samples 1279 * 640 / 1280 = 639.5, which rounds to 640 and is held at 639, so
  // it reads 320 + 639 = 959; rows give 180 + 359 = 539 in the same way.
  EXPECT_EQ(std::memcmp(dst.at(1279, 719), src.at(959, 539), 3), 0);
  TestImage half(1280, 720);
  // Below 1 the whole source shrinks to 640 x 360 in the middle of the target, at ((1280 - 640) /
  // 2, (720 - 360) / 2) = (320, 180), and that rectangle is reported.
  BufZoomCentre(&src.buf, &half.buf, 0.5, &r, 1);
  EXPECT_EQ(r.x, 320);
  EXPECT_EQ(r.y, 180);
  EXPECT_EQ(r.w, 640);
  EXPECT_EQ(r.h, 360);
  EXPECT_EQ(std::memcmp(half.at(320, 180), src.at(0, 0), 3), 0);
  EXPECT_EQ(half.at(319, 180)[0] | half.at(320, 179)[0], 0);
  TestImage none(1280, 720);
  BufZoomCentre(&src.buf, &none.buf, 0.0, nullptr, 1);
  BufZoomCentre(&src.buf, &none.buf, 0.5, &r, 0);  // only reports
  for (size_t i = 0; i < none.px.size(); i += 4099) ASSERT_EQ(none.px[i], 0);
  // The fast path takes the exact reduction.
  TestImage f(640, 360), g(640, 360);
  BufZoomDispatch(&f.buf, 0, 0, 640, 360, &src.buf, 0, 0, 1280, 720, 1);
  BufShrink2(&g.buf, 0, 0, 640, 360, &src.buf, 0, 0);
  EXPECT_EQ(f.px, g.px);
}

TEST(Scale, Stretch8TurnsRowsUpsideDown) {
  TestImage src(640, 360, 1), dst(1280, 720, 1);
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) src.at(x, y)[0] = uint8_t(y * 3 + (x & 1));
  BufStretch8(&dst.buf, 1280, 720, &src.buf, 640, 360);
  // The first target row reads the last source row. Rows 1 and 2 both have index 1 in the table,
  // counted from the bottom, so both read 359 - 1 = 358.
  EXPECT_EQ(dst.at(0, 0)[0], src.at(0, 359)[0]);
  EXPECT_EQ(dst.at(0, 1)[0], src.at(0, 358)[0]);
  EXPECT_EQ(dst.at(0, 2)[0], src.at(0, 358)[0]);
  EXPECT_EQ(dst.at(3, 0)[0], src.at(2, 359)[0]);  // column table 0,1,1,2,2,...
  BufStretch8(&dst.buf, INT32_MAX, INT32_MAX, &src.buf, INT32_MAX, INT32_MAX);
}

TEST(Scale, StretchGreyIntensity) {
  TestImage src(2, 1, 1), dst(4, 3);
  for (auto& b : dst.px) b = 0x44;
  src.at(0, 0)[0] = 255;
  src.at(1, 0)[0] = 1;
  // The first argument is the first target row written. 255 * 0.5 is cut to 127 and gets alpha
  // 255, while 1 * 0.5 is cut to 0 and the pixel becomes four zero bytes, alpha included.
  BufStretchGrey(1, &dst.buf, 2, 1, &src.buf, 2, 1, 0.5f);
  const uint8_t grey[4] = {127, 127, 127, 255}, clear[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dst.at(0, 1), grey, 4), 0);
  EXPECT_EQ(std::memcmp(dst.at(1, 1), clear, 4), 0);
  EXPECT_EQ(dst.at(0, 0)[0], 0x44);
  BufStretchGrey(2, &dst.buf, 9, 9, &src.buf, 2, 1, 7.0f);  // limited to 1 and to the target
  EXPECT_EQ(dst.at(0, 2)[0], 255);
}

TEST(Scale, RotateZoomIdentityAndHalfTurn) {
  TestImage src(1280, 720), dst(1280, 720);
  std::mt19937 rng(4);
  src.randomise(rng);
  for (auto& b : dst.px) b = 0x5A;
  BufRotateZoomCentre(&dst.buf, &src.buf, 1.0, 0.0);
  for (int y = 0; y < 720; y += 37)
    for (int x = 0; x < 1280; x += 41) {
      ASSERT_EQ(std::memcmp(dst.at(x, y), src.at(x, y), 3), 0);
      ASSERT_EQ(dst.at(x, y)[3], 0x5A);
    }
  BufRotateZoomCentre(&dst.buf, &src.buf, 1.0, 180.0);
  // (X, Y) comes from (1280 - X, 720 - Y); row and column 0 fall off the picture: black.
  EXPECT_EQ(std::memcmp(dst.at(100, 50), src.at(1180, 670), 3), 0);
  EXPECT_EQ(std::memcmp(dst.at(1279, 719), src.at(1, 1), 3), 0);
  // After the identity pass these pixels held random source colours, so black here must have been
  // written rather than left over.
  const uint8_t black[3] = {0, 0, 0};
  EXPECT_EQ(std::memcmp(dst.at(0, 10), black, 3), 0);
  EXPECT_EQ(std::memcmp(dst.at(10, 0), black, 3), 0);
  BufRotateZoom(&dst.buf, -5000, INT32_MIN, INT32_MAX, INT32_MAX, &src.buf, 0, 0, 1280, 720, 33.0);
}

TEST(Scale, RotateBlitAboutAPivot) {
  TestImage src(4, 4), dst(6, 6);
  fill_pattern(src);
  for (auto& b : dst.px) b = 0x66;
  BufRotateBlit(&dst.buf, 1, 1, &src.buf, 4, 4, 2, 2, 0.0, 0);
  EXPECT_EQ(std::memcmp(dst.at(1, 1), src.at(0, 0), 3), 0);
  EXPECT_EQ(std::memcmp(dst.at(4, 4), src.at(3, 3), 3), 0);
  EXPECT_EQ(dst.at(1, 1)[3], 0x66);
  // 90 degrees: s = 128, c = 0; (j, i) takes (px + v, py - u).
  TestImage r(4, 4);
  // At target (3, 1) the offsets from the pivot (2, 2) are u = 1 and v = -1, so the source pixel
  // is (2 - 1, 2 - 1) = (1, 1).
  BufRotateBlit(&r.buf, 0, 0, &src.buf, 4, 4, 2, 2, 90.0, 0);
  EXPECT_EQ(std::memcmp(r.at(3, 1), src.at(1, 1), 3), 0);  // u = 1, v = -1
  // A source pixel off the source leaves the target: (0, 0) maps to (0, 4) here.
  EXPECT_EQ(r.at(0, 0)[0] | r.at(0, 0)[1] | r.at(0, 0)[2], 0);
  BufRotateBlit(&dst.buf, -3, -3, &src.buf, INT32_MAX, INT32_MAX, 0, 0, 45.0, 1);
}
