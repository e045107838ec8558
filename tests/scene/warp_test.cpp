// The sine wave of rows and the squeezes.
#include <gtest/gtest.h>

#include "pictures.h"
#include "scene/trans_primitives.h"

using namespace scene_test;

namespace {
uint32_t pattern(int32_t x, int32_t y) { return bgra(x & 255, y & 255, 0x80, 0xFF); }
float two_phase(int32_t p) { return float(p < 256 ? p : 512 - p) / 256.0f; }
uint32_t over_black(uint32_t s) {
  return bgra(chan(s, 0) * 255 >> 8, chan(s, 1) * 255 >> 8, chan(s, 2) * 255 >> 8, 0);
}
}  // namespace

TEST(TransWave, RowsShiftAlongTheSine) {
  // Phase 0: row i moves right by trunc(x * 1280 * sin(0.05 i)); 64 columns, so a shift of 64
  // or more blanks the row.
  struct Case {
    int32_t p;
    int32_t shift[6];
  };
  const Case cases[] = {
      {64, {0, 15, 31, 47, 63, 79}},
      {128, {0, 31, 63, 95, 127, 158}},
      {192, {0, 47, 95, 143, 190, 237}},
      {511, {0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    g_fTransWavePhase = 0.0f;
    Picture s(64, 6, pattern), t(64, 6, bgra(9, 9, 9, 9), 1);
    TransWave(&t.buf, &s.buf, two_phase(c.p));
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const int32_t from = x - c.shift[y];
        ASSERT_EQ(t.at(x, y), from >= 0 && from < 64 ? pattern(from, y) : 0u) << c.p << " " << x << "," << y;
      }
    EXPECT_FLOAT_EQ(g_fTransWavePhase, 0.1f);
    EXPECT_TRUE(t.border_intact());
  }
  // x = 0 copies and leaves the phase; near 2 pi the phase starts over.
  Picture s(8, 2, pattern), t(8, 2, 0u);
  g_fTransWavePhase = 6.2f;
  TransWave(&t.buf, &s.buf, 0.0f);
  EXPECT_EQ(t.diff(s), 0);
  EXPECT_FLOAT_EQ(g_fTransWavePhase, 6.2f);
  TransWave(&t.buf, &s.buf, 0.5f);
  EXPECT_EQ(g_fTransWavePhase, 0.0f);
  // A negative sine moves the row left.
  g_fTransWavePhase = -0.05f * 0 + 4.71f;
  Picture w(64, 1, pattern), u(64, 1, 0u);
  TransWave(&u.buf, &w.buf, 0.01f);  // 12.8 * sin(4.71) = -12.79: left by 12
  EXPECT_EQ(u.at(0, 0), pattern(12, 0));
  EXPECT_EQ(u.at(51, 0), pattern(63, 0));
  EXPECT_EQ(u.at(52, 0), 0u);
}

TEST(TransSqueeze, BarsAndTheStretchedMiddle) {
  // 16 x 8: b = trunc(x * 8 / 2) rows of black at top and bottom, c = trunc(x * 16 / 2) columns
  // cut from each side of the source (V); transposed for H.
  struct Case {
    int32_t p, bars_v, cut_v, bars_h, cut_h;
  };
  const Case cases[] = {{64, 1, 2, 2, 1}, {128, 2, 4, 4, 2}, {192, 3, 6, 6, 3}, {511, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    const float x = two_phase(c.p);
    Picture s(16, 8, pattern), v(16, 8, 0u, 1), h(16, 8, 0u, 1);
    TransSqueezeV(&v.buf, &s.buf, x);
    TransSqueezeH(&s.buf, &h.buf, x);
    for (int32_t i = 0; i < c.bars_v; ++i) {
      EXPECT_EQ(v.at(3, i), 0u);
      EXPECT_EQ(v.at(3, 7 - i), 0u);
    }
    for (int32_t i = 0; i < c.bars_h; ++i) {
      EXPECT_EQ(h.at(i, 3), 0u);
      EXPECT_EQ(h.at(15 - i, 3), 0u);
    }
    // The middle starts with the source's first kept column (V) or row (H), blended by the
    // source alpha (255: s * 255 >> 8 over the black target); the target's alpha is kept.
    EXPECT_EQ(v.at(0, c.bars_v), over_black(pattern(c.cut_v, 0))) << c.p;
    EXPECT_EQ(h.at(c.bars_h, 0), over_black(pattern(0, c.cut_h))) << c.p;
    EXPECT_TRUE(v.border_intact() && h.border_intact());
  }
  // The ends: x = 0 copies, x = 1 is black.
  Picture s(16, 8, pattern), t(16, 8, 0u);
  TransSqueezeV(&t.buf, &s.buf, 0.0f);
  EXPECT_EQ(t.diff(s), 0);
  TransSqueezeH(&s.buf, &t.buf, 1.0f);
  EXPECT_EQ(t.at(8, 4), 0u);
  // The stretch blends by the source alpha: a transparent source leaves the target.
  Picture clear(16, 8, bgra(50, 50, 50, 0)), kept(16, 8, bgra(7, 7, 7, 7));
  TransSqueezeV(&kept.buf, &clear.buf, 0.5f);
  EXPECT_EQ(kept.at(8, 4), bgra(7, 7, 7, 7));
  EXPECT_EQ(kept.at(8, 0), 0u);
}
