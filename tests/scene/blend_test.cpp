// Cross-fade, rule wipe, splits and pattern dissolve: frames at the runner's progress values
// against values worked out from their formulas.
#include <gtest/gtest.h>

#include "pictures.h"
#include "scene/trans_primitives.h"
#include "scene/trans_tables.h"

using namespace scene_test;

namespace {
const uint32_t kOld = bgra(3, 1, 64, 17);
const uint32_t kNew = bgra(252, 4, 192, 34);
}  // namespace

TEST(TransBlendOver, BothPathsAtTheRunnersProgress) {
  struct Case {
    int32_t p;
    uint32_t pair, plain;  // two-pixel path (even width, switch on) and plain path
  };
  // d + ((s - d) * (a >> 1) >> 7) on all four bytes against d + ((s - d) * a >> 8) on B, G, R.
  const Case cases[] = {
      {0, kOld, kOld},
      {64, bgra(65, 1, 96, 21), bgra(65, 1, 96, 17)},
      {128, bgra(127, 2, 128, 25), bgra(127, 2, 128, 17)},
      {192, bgra(189, 3, 160, 29), bgra(189, 3, 160, 17)},
      {255, bgra(250, 3, 191, 33), bgra(251, 3, 191, 17)},
      {256, bgra(250, 3, 191, 33), bgra(251, 3, 191, 17)},  // x = 1: opacity 256 acts as 255
  };
  for (const Case& c : cases) {
    Picture o(8, 4, kOld), n(8, 4, kNew), even(8, 4, 0u, 2), odd(7, 4, 0u, 2);
    TransBlendOver(&o.buf, &even.buf, &n.buf, float(c.p) / 256.0f);
    TransBlendOver(&o.buf, &odd.buf, &n.buf, float(c.p) / 256.0f);
    EXPECT_EQ(even.at(3, 1), c.pair) << c.p;
    EXPECT_EQ(even.at(7, 3), c.pair) << c.p;
    EXPECT_EQ(odd.at(6, 3), c.plain) << c.p;  // width 7 always takes the plain path
    EXPECT_TRUE(even.border_intact() && odd.border_intact());
  }
}

TEST(TransBlendOver, PlainPathWhenTheSwitchIsOff) {
  Picture o(8, 2, kOld), n(8, 2, kNew), t(8, 2, 0u);
  t.buf.m_pnMmx = &g_nMmxOff;
  TransBlendOver(&o.buf, &t.buf, &n.buf, 0.5f);
  EXPECT_EQ(t.at(0, 0), bgra(127, 2, 128, 17));
}

TEST(TransRuleWipe, WeightsByMaskValueOnBothPaths) {
  // Mask values 0, 100, 255 in turn along the row.
  const uint8_t kMask[3] = {0, 100, 255};
  struct Case {
    int32_t f;           // trunc(x * 512)
    uint32_t pair[3];    // k = max(0, m - (f - 256)) >> 1 or min(255, m + 256 - f) >> 1, all bytes
    uint32_t plain[3];   // k = (m + 256 - f) >> 1 limited to 0..128, B, G, R
  };
  const uint32_t kPlainOld = bgra(3, 1, 64, 0);
  const uint32_t kNewRgb = bgra(252, 4, 192, 0);
  const uint32_t kAlmostOld = bgra(4, 1, 65, 17);  // k = 127 of 128
  const Case cases[] = {
      {0, {kAlmostOld, kAlmostOld, kAlmostOld}, {kPlainOld, kPlainOld, kPlainOld}},
      {128, {bgra(127, 2, 128, 25), bgra(30, 1, 78, 18), kAlmostOld},
       {bgra(127, 2, 128, 0), bgra(30, 1, 78, 0), kPlainOld}},
      {256, {kNew, bgra(154, 2, 142, 27), kAlmostOld},
       {kNewRgb, bgra(154, 2, 142, 0), bgra(4, 1, 65, 0)}},
      {384, {kNew, kNew, bgra(129, 2, 129, 25)}, {kNewRgb, kNewRgb, bgra(129, 2, 129, 0)}},
      {511, {kNew, kNew, kNew}, {kNewRgb, kNewRgb, kNewRgb}},
      {512, {kNew, kNew, kNew}, {kNewRgb, kNewRgb, kNewRgb}},
  };
  for (const Case& c : cases) {
    // Width 13 with the switch on: eight pixels on the two-pixel path, five plain ones.
    std::vector<uint8_t> mask(13 * 2);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = kMask[(i % 13) % 3];
    CBuffer m;
    CBuffer::InitView(&m, 13, 8, 2, mask.data());
    m.m_nPitch = 13;
    Picture o(13, 2, kOld), n(13, 2, kNew), t(13, 2, 0u, 1);
    TransRuleWipe(&n.buf, &o.buf, &t.buf, &m, float(c.f) / 512.0f);
    for (int32_t x = 0; x < 13; ++x) {
      const uint32_t want = x < 8 ? c.pair[x % 3] : c.plain[x % 3];
      EXPECT_EQ(t.at(x, 1), want) << "f " << c.f << " x " << x;
    }
    EXPECT_TRUE(t.border_intact());
  }
}

TEST(TransRuleWipe, WithoutAMaskItIsTheCrossFade) {
  Picture o(8, 2, kOld), n(8, 2, kNew), t(8, 2, 0u), ref(8, 2, 0u);
  TransRuleWipe(&n.buf, &o.buf, &t.buf, nullptr, 0.25f);
  TransBlendOver(&o.buf, &ref.buf, &n.buf, 0.25f);
  EXPECT_EQ(t.diff(ref), 0);
  TransRuleWipe(&n.buf, &o.buf, &t.buf, &o.buf, 0.25f);  // a 32-bit picture is no mask
  EXPECT_EQ(t.diff(ref), 0);
}

TEST(TransSplit, BandsOfHalfBlendGrowFromBothEdges) {
  // 16 rows: h = trunc(16 * p / 255); the runner passes (new, target, old).
  const uint32_t kHalf = bgra(127, 2, 128, 25);       // new at 128 over old
  const uint32_t kHalfBack = bgra(127, 2, 128, 25);   // old at 128 over new
  struct Case {
    int32_t p;
    int32_t band;
    uint32_t in_band, middle;
  };
  const Case cases[] = {
      {0, 0, 0, kOld},
      {64, 4, kHalf, kOld},
      {128, 8, kHalf, kHalf},       // h = 8 = H / 2: the bands meet
      {192, 4, kHalfBack, kNew},    // h = 12 > 8: h' = 16 - 12 = 4 bands of old over new
      {255, 0, 0, kNew},
  };
  for (const Case& c : cases) {
    for (int axis = 0; axis < 2; ++axis) {
      Picture o(16, 16, kOld), n(16, 16, kNew), t(16, 16, 0u, 1);
      if (axis == 0)
        TransSplitV(&n.buf, &t.buf, &o.buf, float(c.p) / 255.0f);
      else
        TransSplitH(&n.buf, &t.buf, &o.buf, float(c.p) / 255.0f);
      for (int32_t i = 0; i < 16; ++i) {
        const bool in = i < c.band || i >= 16 - c.band;
        const uint32_t want = in ? c.in_band : c.middle;
        const uint32_t got = axis == 0 ? t.at(5, i) : t.at(i, 5);
        EXPECT_EQ(got, want) << "p " << c.p << " axis " << axis << " line " << i;
      }
      EXPECT_TRUE(t.border_intact());
    }
  }
}

TEST(TransSplit, HorizontalBandsAreEven) {
  // 20 columns at x = 0.1: w = trunc(2.0) = 2; at x = 0.15: trunc(3.0) = 3 rounds up to 4.
  Picture o(20, 2, kOld), n(20, 2, kNew), t(20, 2, 0u);
  TransSplitH(&n.buf, &t.buf, &o.buf, 0.15f);
  EXPECT_NE(t.at(3, 0), kOld);
  EXPECT_EQ(t.at(4, 0), kOld);
  EXPECT_NE(t.at(16, 0), kOld);
  EXPECT_EQ(t.at(15, 0), kOld);
}

TEST(TransPatternDissolve, CellsFollowTheStepMasks) {
  // 32 x 20 pixels: 8 x 5 cells of 4 x 4, the last row of cells whole, first = new.
  const char* const kRows[5][4] = {
      {"####", "####", "####", "####"},  // p 0: s 0
      {"#.#.", "####", "#.#.", "####"},  // p 64: s 4
      {"#...", ".#.#", "#.#.", ".#.#"},  // p 128: s 8
      {"....", ".#..", "....", ".#.#"},  // p 192: s 12
      {"....", "....", "....", "...."},  // p 255: s 15
  };
  const int32_t ps[5] = {0, 64, 128, 192, 255};
  for (int k = 0; k < 5; ++k) {
    Picture o(32, 20, old_px), n(32, 20, new_px), t(32, 20, bgra(0, 0, 0, 0x5A), 1);
    TransPatternDissolve(&t.buf, &n.buf, &o.buf, float(ps[k]) / 256.0f);
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const bool second = kRows[k][(y / 4) % 4][(x / 4) % 4] == '#';
        const uint32_t src = second ? old_px(x, y) : new_px(x, y);
        ASSERT_EQ(t.at(x, y), (src & 0xFFFFFFu) | 0x5A000000u) << ps[k] << " " << x << "," << y;
      }
    EXPECT_TRUE(t.border_intact());
  }
  // x = 1 (s = 16) counts as step 15: the first picture everywhere.
  Picture o(6, 6, kOld), n(6, 6, kNew), t(6, 6, 0u);
  TransPatternDissolve(&t.buf, &n.buf, &o.buf, 1.0f);
  EXPECT_EQ(t.at(5, 5), kNew & 0xFFFFFFu);
}
