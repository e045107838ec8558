// Mosaic, blur and random smears: the averaging transitions.
#include <gtest/gtest.h>

#include <algorithm>

#include "pictures.h"
#include "scene/random.h"
#include "scene/trans_primitives.h"

using namespace scene_test;

namespace {
uint32_t pattern(int32_t x, int32_t y) { return bgra((x * 7 + y * 3) & 255, (x * x + y) & 255, (y * 11) & 255, 0x33); }
// The two-phase amount at count p: p / 256, then (512 - p) / 256.
float two_phase(int32_t p) { return float(p < 256 ? p : 512 - p) / 256.0f; }
}  // namespace

TEST(TransMosaic, BlocksOfTheirAverage) {
  // 20 x 12 picture; block n = trunc(x * 32 + 8). Expected: block (0, 0) and the last block of
  // the first block row, cut by the edge and averaged over its own pixels.
  struct Case {
    int32_t p, n;
    uint32_t first, last;
  };
  const Case cases[] = {
      {0, 8, bgra(35, 21, 38, 0x5A), bgra(133, 55, 38, 0x5A)},
      {64, 16, bgra(69, 83, 60, 0x5A), bgra(139, 57, 60, 0x5A)},
      {128, 24, bgra(83, 77, 60, 0x5A), bgra(83, 77, 60, 0x5A)},
      {192, 32, bgra(83, 77, 60, 0x5A), bgra(83, 77, 60, 0x5A)},
      {511, 8, bgra(35, 21, 38, 0x5A), bgra(133, 55, 38, 0x5A)},
  };
  for (const Case& c : cases) {
    Picture s(20, 12, pattern), t(20, 12, bgra(0, 0, 0, 0x5A), 1);
    TransMosaic(&t.buf, &s.buf, two_phase(c.p));
    EXPECT_EQ(t.at(0, 0), c.first) << c.p;
    EXPECT_EQ(t.at(std::min(c.n, 20) - 1, std::min(c.n, 12) - 1), c.first) << c.p;
    EXPECT_EQ(t.at(19, 0), c.last) << c.p;
    if (c.n < 12) {
      EXPECT_NE(t.at(c.n, 0), c.first) << c.p;
    }
    EXPECT_TRUE(t.border_intact());
  }
}

TEST(TransBlurSmear, MatchesTheDirectAverage) {
  // 64 x 8 against the plain definition: the mean of the row's pixels within a columns.
  for (int32_t p : {0, 2, 64, 128, 192, 255, 320, 511}) {
    const float x = p <= 320 && p != 255 && p != 192 ? float(p) / 320.0f : two_phase(p);
    const int32_t a = static_cast<int32_t>(x * 320.0f);
    Picture s(64, 8, pattern), t(64, 8, 0u, 1);
    TransBlurSmear(&t.buf, &s.buf, x);
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t i = 0; i < 64; ++i) {
        uint32_t want = s.at(i, y);
        if (a > 1) {
          const int32_t lo = std::max(0, i - a), hi = std::min(63, i + a);
          uint32_t sum[3] = {0, 0, 0};
          for (int32_t k = lo; k <= hi; ++k)
            for (int c = 0; c < 3; ++c) sum[c] += chan(s.at(k, y), c);
          const uint32_t n = uint32_t(hi - lo + 1);
          want = bgra(sum[0] / n, sum[1] / n, sum[2] / n, 0);
        }
        ASSERT_EQ(t.at(i, y), want) << "p " << p << " a " << a << " at " << i << "," << y;
      }
    EXPECT_TRUE(t.border_intact());
  }
}

TEST(TransBlurSmear, WindowDivisionIsExactForEveryWindow) {
  // Full-width windows of every size reach every sum: a row of 255s then 0s puts sums of
  // every multiple of 255 through each divisor, and odd pictures fill in the rest.
  for (int32_t w : {3, 17, 200, 641, 1280}) {
    Picture s(w, 3, [](int32_t x, int32_t y) { return bgra((x * 37 + y) & 255, x % 2 ? 255 : 0, (x * x) & 255, 0); });
    Picture t(w, 3, 0u);
    for (float x : {0.01f, 0.5f, 1.0f}) {
      TransBlurSmear(&t.buf, &s.buf, x);
      const int32_t a = static_cast<int32_t>(x * 320.0f);
      for (int32_t y = 0; y < 3; ++y)
        for (int32_t i = 0; i < w; i += 7) {
          const int32_t lo = std::max(0, i - a), hi = std::min(w - 1, i + a);
          uint32_t sum = 0;
          for (int32_t k = lo; k <= hi; ++k) sum += chan(s.at(k, y), 0);
          ASSERT_EQ(chan(t.at(i, y), 0), sum / uint32_t(hi - lo + 1)) << w << " " << x << " " << i;
        }
    }
  }
}

namespace {
// Every run along a line of the target holds the average of the same source run, is at most
// `limit` long, and the line is covered by runs.
void check_runs(Picture& s, Picture& t, bool rows, int32_t limit) {
  const int32_t lines = rows ? t.h : t.w, len = rows ? t.w : t.h;
  for (int32_t l = 0; l < lines; ++l) {
    auto px = [&](Picture& p, int32_t i) { return rows ? p.at(i, l) : p.at(l, i); };
    for (int32_t start = 0; start < len;) {
      int32_t end = start + 1;
      while (end < len && px(t, end) == px(t, start)) ++end;
      uint32_t sum[3] = {0, 0, 0};
      for (int32_t i = start; i < end; ++i)
        for (int c = 0; c < 3; ++c) sum[c] += chan(px(s, i), c);
      const uint32_t n = uint32_t(end - start);
      // Neighbouring runs may share a colour, so a run seen here may be several of them.
      EXPECT_EQ(chan(px(t, start), 3), 0u);
      if (int32_t(n) <= limit) {
        EXPECT_EQ(px(t, start), bgra(sum[0] / n, sum[1] / n, sum[2] / n, 0)) << l << " " << start;
      }
      start = end;
    }
  }
}
}  // namespace

TEST(TransRandomSmear, RunsOfAverageColourFromTheSeededGenerator) {
  for (int32_t p : {0, 64, 128, 192, 511}) {
    const float x = two_phase(p);
    const int32_t limit = static_cast<int32_t>(x * 256.0f + 16.0f);
    Picture s(300, 6, pattern), h(300, 6, 0u, 1), v(6, 300, 0u, 1), sv(6, 300, pattern);
    EngineSrand(1);
    TransRandomSmearH(&h.buf, &s.buf, x);
    check_runs(s, h, true, limit);
    EngineSrand(1);
    TransRandomSmearV(&sv.buf, &v.buf, x);
    check_runs(sv, v, false, limit);
    EXPECT_TRUE(h.border_intact() && v.border_intact());
  }
  // With seed 1 the first value is 41: at x = 0 (runs up to 16) the first run is 41 % 16 + 1 =
  // 10 pixels.
  Picture s(64, 1, [](int32_t x, int32_t) { return bgra(x, 0, 0, 0); }), t(64, 1, 0u);
  EngineSrand(1);
  TransRandomSmearH(&t.buf, &s.buf, 0.0f);
  EXPECT_EQ(t.at(0, 0), bgra(4, 0, 0, 0));  // (0 + ... + 9) / 10
  EXPECT_EQ(t.at(9, 0), bgra(4, 0, 0, 0));
  EXPECT_NE(t.at(10, 0), bgra(4, 0, 0, 0));
  // Columns draw their runs in turn: column 0 takes 41, 18467 % 16 + 1 = 4, ...; column 1
  // starts after column 0 has covered its 64 rows.
  Picture sv(2, 64, [](int32_t x, int32_t y) { return bgra(y, x, 0, 0); }), tv(2, 64, 0u);
  EngineSrand(1);
  TransRandomSmearV(&sv.buf, &tv.buf, 0.0f);
  EXPECT_EQ(tv.at(0, 9), bgra(4, 0, 0, 0));
  EXPECT_EQ(tv.at(0, 10), bgra(11, 0, 0, 0));  // (10 + 11 + 12 + 13) / 4
  EXPECT_EQ(tv.at(0, 13), bgra(11, 0, 0, 0));
  EngineSrand(1);
  int32_t covered = 0, draws = 0;
  while (covered < 64) covered += std::min(EngineRand() % 16 + 1, 64 - covered), ++draws;
  const int32_t first_of_column1 = EngineRand() % 16 + 1;
  EXPECT_EQ(tv.at(1, first_of_column1 - 1), tv.at(1, 0));
  EXPECT_EQ(chan(tv.at(1, 0), 1), 1u);
  EXPECT_GT(draws, 0);
}
