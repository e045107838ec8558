// The raster distortions into the composition view and the state they share.
#include <gtest/gtest.h>

#include "gfx/virtual_screen.h"
#include "pictures.h"
#include "scene/raster.h"
#include "scene/trans_tables.h"

using namespace scene_test;

namespace {
uint32_t pattern(int32_t x, int32_t y) { return bgra(x & 255, y & 255, (x >> 8) + 1, 0x44); }

struct Compose {
  Picture out{1280, 720, 0u};
  Compose() { g_ComposeView = out.buf; }
  ~Compose() { g_ComposeView = CBuffer(); }
};
}  // namespace

TEST(Raster, ModesAmplitudeAndPhase) {
  struct Call {
    int mode, step;
    int32_t amp, phase;  // after the call
    int result;
  };
  struct Case {
    int (*fn)(CBuffer*, int, int);
    int32_t amp0, phase0;
    std::vector<Call> calls;
  };
  const Case cases[] = {
      // A fade-out from 6 ends on the third stepped call; unstepped it only drops by 4.
      {BufWave, 6, 10, {{2, 1, 4, 11, 0}, {2, 1, 2, 12, 0}, {2, 1, 0, 13, 1}}},
      {BufWave, 6, 0, {{2, 0, 2, 0, 0}, {2, 0, -2, 0, 0}, {2, 1, 0, 1, 1}}},
      // Start resets; the amplitude stops at 64; BufWave's phase runs 0..63.
      {BufWave, 64, 63, {{1, 1, 64, 0, 0}, {0, 0, 0, 0, 0}, {0, 1, 2, 1, 0}}},
      {BufWave2, 30, 32, {{1, 1, 32, 0, 0}, {1, 1, 34, 1, 0}}},
      {BufShake, 2, 31, {{1, 1, 4, 32, 0}, {1, 1, 6, 0, 0}, {2, 1, 4, 1, 0}}},
      // Values restored from elsewhere are brought into range.
      {BufWave2, 200, 40, {{1, 0, 64, 0, 0}}},
      {BufShake, -50, -3, {{2, 1, 0, 0, 1}}},
  };
  Compose c;
  Picture src(1280, 720, pattern);
  for (const Case& k : cases) {
    g_nWaveAmp = k.amp0;
    g_nWavePhase = k.phase0;
    for (const Call& call : k.calls) {
      EXPECT_EQ(k.fn(&src.buf, call.mode, call.step), call.result);
      EXPECT_EQ(g_nWaveAmp, call.amp);
      EXPECT_EQ(g_nWavePhase, call.phase);
    }
  }
}

TEST(Raster, WaveShiftsRowsByTheTable) {
  // Row y uses index (phase + y / 2) & 63; index 16 (T 64) moves left by a * 32 / 128, index
  // 48 (T 0) right by 32 * a / 128: 16 pixels at amplitude 64.
  Compose c;
  Picture src(1280, 720, pattern);
  g_nWaveAmp = 62;  // a run step raises it to 64
  g_nWavePhase = 15;
  BufWave(&src.buf, 1, 1);
  ASSERT_EQ(g_nWavePhase, 16);
  EXPECT_EQ(c.out.at(0, 0), pattern(16, 0));   // row 0: index 16, left by 16
  EXPECT_EQ(c.out.at(1263, 1), pattern(1279, 1));
  EXPECT_EQ(c.out.at(1264, 1), 0u);
  // Rows 64 and 65: index 48, right by 16.
  EXPECT_EQ(c.out.at(15, 64), 0u);
  EXPECT_EQ(c.out.at(16, 65), pattern(0, 65));
  // Row 32: index 32 (T 32) does not move.
  EXPECT_EQ(c.out.at(0, 32), pattern(0, 32));
}

TEST(Raster, BandedWaveAndShake) {
  Compose c;
  Picture src(1280, 720, pattern);
  // Phase 8: T[16] = 64, r = 2, shrunk: the 720 rows go into 600; the rest is left.
  c.out.fill([](int32_t, int32_t) { return 7u; });
  g_nWaveAmp = 10;
  g_nWavePhase = 8;
  BufWave2(&src.buf, 1, 0);
  EXPECT_EQ(c.out.at(5, 0), pattern(5, 0) & 0xFFFFFFu);
  EXPECT_EQ(c.out.at(5, 599), pattern(5, 719) & 0xFFFFFFu);
  EXPECT_EQ(c.out.at(5, 600), 7u);
  // Phase 24 grows the bands past the view: a straight copy of the colours.
  g_nWavePhase = 24;
  BufWave2(&src.buf, 1, 0);
  EXPECT_EQ(c.out.at(9, 719), pattern(9, 719) & 0xFFFFFFu);
  // Shake: odd phase shows columns 16.., even phase columns 0..1263, stretched over the width.
  g_nWavePhase = 3;
  BufShake(&src.buf, 1, 0);
  EXPECT_EQ(c.out.at(0, 10), pattern(16, 10) & 0xFFFFFFu);
  EXPECT_EQ(c.out.at(1279, 10), pattern(1279, 10) & 0xFFFFFFu);
  g_nWavePhase = 4;
  BufShake(&src.buf, 1, 0);
  EXPECT_EQ(c.out.at(0, 10), pattern(0, 10) & 0xFFFFFFu);
  EXPECT_EQ(c.out.at(1279, 10), pattern(1263, 10) & 0xFFFFFFu);
}

TEST(Raster, WithoutAViewOnlyTheStateMoves) {
  g_ComposeView = CBuffer();
  Picture src(4, 4, pattern);
  g_nWaveAmp = 2;
  EXPECT_EQ(BufWave(&src.buf, 2, 1), 1);
  EXPECT_EQ(BufShake(nullptr, 1, 1), 0);
}
