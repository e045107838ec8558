// The fixed tables and the engine's random generator.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/random.h"
#include "scene/trans_progress.h"
#include "scene/trans_tables.h"

TEST(Tables, WaveTableIsTheRoundedSine) {
  // The loop includes 64, so the table needs a 65th entry: there the sine is back at zero and the
  // value is 32, as at entry 0.
  for (int i = 0; i <= 64; ++i)
    EXPECT_EQ(g_anWaveTable[size_t(i)], std::lround(32 + 32 * std::sin(2 * M_PI * i / 64))) << i;
  EXPECT_EQ(g_anWaveTable[16], 64);
  EXPECT_EQ(g_anWaveTable[48], 0);
}

TEST(Tables, DissolveStepsOpenFromAllToNone) {
  int kept[16];
  for (int s = 0; s < 16; ++s) {
    kept[s] = 0;
    for (int r = 0; r < 4; ++r) kept[s] += __builtin_popcount(DissolveMaskRow(s, r));
  }
  EXPECT_EQ(kept[0], 16);
  EXPECT_EQ(kept[15], 0);
  // Bit 0 is the leftmost cell, so "#.##" sets bits 0, 2 and 3.
  EXPECT_EQ(DissolveMaskRow(1, 0), 0b1101);   // "#.##"
  EXPECT_EQ(DissolveMaskRow(7, 2), 0b0111);   // "###."
  EXPECT_EQ(DissolveMaskRow(13, 3), 0b1000);  // "...#"
  // A step past the last one gives the rows of step 15.
  EXPECT_EQ(DissolveMaskRow(99, 1), DissolveMaskRow(15, 1));
}

TEST(Tables, ParticlePaths) {
  const ParticlePath first[5] = {{12, 9, 391, 21}, {37, 9, 742, 381}, {62, 9, 34, 117},
                                 {87, 9, 600, 223}, {112, 9, 584, 481}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_aParticlePaths[size_t(i)].x0, first[i].x0);
    EXPECT_EQ(g_aParticlePaths[size_t(i)].y0, first[i].y0);
    EXPECT_EQ(g_aParticlePaths[size_t(i)].x1, first[i].x1) << i;
    EXPECT_EQ(g_aParticlePaths[size_t(i)].y1, first[i].y1) << i;
  }
  const int32_t rows[6] = {9, 27, 46, 65, 84, 102};
  // Paths are stored 32 to a row, so 32 * r + 5 is column 5 of row r; column c starts at x0 = 12 +
  // 25 * c.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(g_aParticlePaths[size_t(32 * r + 5)].y0, rows[r]);
  EXPECT_EQ(g_aParticlePaths[1023].x0, 12 + 25 * 31);
  EXPECT_EQ(g_aParticlePaths[1023].y0, 590);
  for (const ParticlePath& p : g_aParticlePaths) {
    EXPECT_TRUE(p.x1 >= 0 && p.x1 < 800 && p.y1 >= 0 && p.y1 < 600);
  }
}

TEST(Random, TheCLibrarySequence) {
  EngineSrand(1);
  // Seed 1 must give the well-known rand() values of the Windows C runtime, in this order.
  const int32_t want[5] = {41, 18467, 6334, 26500, 19169};
  for (int32_t v : want) EXPECT_EQ(EngineRand(), v);
  EngineSrand(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = EngineRand();
    ASSERT_TRUE(v >= 0 && v <= kEngineRandMax);
  }
}

TEST(TransProgressTest, ScaledClampedAndWrapSafe) {
  struct Case {
    uint32_t now, start;
    int32_t duration, p, p2;
  };
  // One phase counts elapsed * 256 / duration up to 256, the other elapsed * 1024 / duration up to
  // 512, both rounded down: 10 ms of 1000 gives 2 and 10.
  const Case cases[] = {
      {10, 0, 1000, 2, 10},                 // the first refresh 10 ms in
      {500, 0, 1000, 128, 512},             // the two-phase count ends at half the duration
      {250, 0, 1000, 64, 256},
      {999, 0, 1000, 255, 512},
      {1000, 0, 1000, 256, 512},
      {5, 0xFFFFFFFBu, 1000, 2, 10},        // the tick wrapped between start and now
      {0x7FFFFFFFu, 0, 1000, 256, 512},     // hours later: no 32-bit wrap of the product
      {100, 200, 1000, 0, 0},               // a start ahead of now
      {500, 0, 0, 128, 512},                // no duration: the default 1000 ms
      {500, 0, -7, 128, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransProgress(c.now, c.start, c.duration), c.p) << c.now;
    EXPECT_EQ(TransTwoPhaseProgress(c.now, c.start, c.duration), c.p2) << c.now;
  }
  // Starts as true so that the first call has to write false. The amount rises over counts 0 to
  // 256 and falls back by 512: 64 / 256 = 0.25, then (512 - 384) / 256 = 0.5. The flag pointer may
  // be null.
  bool on_new = true;
  EXPECT_EQ(TwoPhaseAmount(64, &on_new), 0.25f);
  EXPECT_FALSE(on_new);
  EXPECT_EQ(TwoPhaseAmount(384, &on_new), 0.5f);
  EXPECT_TRUE(on_new);
  EXPECT_EQ(TwoPhaseAmount(512, &on_new), 0.0f);
  EXPECT_EQ(TwoPhaseAmount(9999, nullptr), 0.0f);
}
