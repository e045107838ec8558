// The random smears' fast paths against the plain forms: the divisions by a multiply over every
// value they meet, the wrapping 16-bit column sums at their limit, every strip and row-end path,
// the generator left as the plain forms leave it, and a target that is its own source.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "scene/random.h"
#include "scene/trans_primitives.h"
#include "scene/trans_sums.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

using transfast::Diff;
using transfast::Pic;

using Smear = void (*)(CBuffer* target, const CBuffer* source, float x);
void FastV(CBuffer* t, const CBuffer* s, float x) { TransRandomSmearV(s, t, x); }
void PlainV(CBuffer* t, const CBuffer* s, float x) { ref::RandomSmearV(s, t, x); }
struct Form {
  const char* name;
  Smear fast, plain;
};
const Form kForms[] = {{"across", TransRandomSmearH, ref::RandomSmearH}, {"down", FastV, PlainV}};

// Longest runs 16, 80, 257 (the last with 16-bit sums), 258 (the first with 32-bit ones), 271
// and 272, and progress outside 0..1.
const float kProgress[] = {0.0f,          1.0f / 256.0f,   0.25f, 241.0f / 256.0f, 242.0f / 256.0f, 255.0f / 256.0f,
                           1.0f,          1.5f,            -2.0f, std::nanf("")};

// The target afterwards, and the generator's next value, match the plain form's.
void Check(const Form& f, int32_t tw, int32_t th, int32_t sw, int32_t sh, uint32_t seed,
           const std::vector<float>& progress = std::vector<float>(std::begin(kProgress), std::end(kProgress)),
           uint32_t rand_seed = 0) {
  // Seed 0: a white source, the largest sums.
  const Pic src(sw, sh, seed, 0xFF), start(tw, th, seed + 1);
  if (rand_seed == 0) rand_seed = seed * 7 + 3;
  for (float x : progress) {
    Pic a(start), b(start);
    EngineSrand(rand_seed);
    f.fast(&a.b, &src.b, x);
    const int32_t next_fast = EngineRand();
    EngineSrand(rand_seed);
    f.plain(&b.b, &src.b, x);
    const int32_t next_plain = EngineRand();
    const std::string where = std::string(f.name) + " " + std::to_string(tw) + "x" + std::to_string(th) + " from " +
                              std::to_string(sw) + "x" + std::to_string(sh) + " seed " + std::to_string(seed) +
                              " at " + std::to_string(x);
    ASSERT_EQ(Diff(a, b), "") << where;
    ASSERT_EQ(next_fast, next_plain) << where;
  }
}

TEST(SmearExact, RunLengthsAndAveragesByMultiplyOverTheirWholeRange) {
  // rand % a for every 15-bit value and every longest run the progress gives.
  for (uint32_t a = 16; a <= 272; ++a) {
    const trans::Divider d(a);
    for (uint32_t r = 0; r <= 0x7FFF; ++r) ASSERT_EQ(r - d(r) * a, r % a) << r << " % " << a;
  }
  // Every channel sum a run of n pixels can have.
  for (uint32_t n = 1; n <= 272; ++n) {
    const trans::Divider d(n);
    for (uint32_t x = 0; x <= 255 * n; ++x) ASSERT_EQ(d(x), x / n) << x << " / " << n;
  }
}

#if defined(__SSE2__)
// The down smear's averages by a float multiply: trunc((s + 1/2) * (1 / n)) for every channel sum
// s of a run of n pixels, computed as it is there, four lanes at a time.
TEST(SmearExact, AveragesByFloatReciprocalOverTheirWholeRange) {
  for (uint32_t n = 1; n <= 272; ++n) {
    const __m128 recip = _mm_set1_ps(1.0f / float(n));
    for (uint32_t x = 0; x <= 255 * n; x += 4) {
      const __m128i s = _mm_add_epi32(_mm_set1_epi32(int32_t(x)), _mm_setr_epi32(0, 1, 2, 3));
      alignas(16) uint32_t q[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), _mm_set1_ps(0.5f)), recip)));
      for (uint32_t k = 0; k < 4; ++k) ASSERT_EQ(q[k], (x + k) / n) << (x + k) << " / " << n;
    }
  }
}

// The run lengths drawn eight at a time: rand % a by trunc((r + 1/2) * (1 / a)) for every 15-bit
// value and every longest run the progress gives.
TEST(SmearExact, RunLengthsByFloatReciprocalOverTheirWholeRange) {
  for (int32_t a = 16; a <= 272; ++a) {
    const __m128 recip = _mm_set1_ps(1.0f / float(a));
    for (int32_t x = 0; x <= 0x7FFF; x += 4) {
      const __m128i r = _mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3));
      alignas(16) int32_t q[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(r), _mm_set1_ps(0.5f)), recip)));
      for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(x + k - q[k] * a, (x + k) % a) << (x + k) << " % " << a;
    }
  }
}
#endif

// Widths around the vector steps and the 64-column words, heights around the longest runs.
TEST(SmearExact, EveryRowEndAndColumnWordAgainstThePlainForms) {
  struct Case {
    int32_t tw, th, sw, sh;
  };
  const Case cases[] = {{1, 1, 1, 1},     {2, 3, 2, 3},       {3, 300, 3, 300},   {4, 2, 4, 2},
                        {5, 7, 5, 7},     {7, 290, 7, 290},   {63, 20, 63, 20},   {64, 273, 64, 273},
                        {65, 9, 65, 9},   {127, 5, 127, 5},   {129, 260, 129, 260}, {300, 40, 200, 60},
                        {90, 50, 140, 30}, {1281, 4, 1281, 4}};
  uint32_t seed = 2;
  for (const Form& f : kForms)
    for (const Case& c : cases) {
      Check(f, c.tw, c.th, c.sw, c.sh, seed++);
      Check(f, c.tw, c.th, c.sw, c.sh, 0);
    }
}

// A seed whose first draw is the longest run of a.
uint32_t SeedForLongestRun(int32_t a) {
  uint32_t s = 1;
  while (RandValue(NextRandState(s)) % a != a - 1) ++s;
  return s;
}

// White pictures whose first run is as long as the progress allows: 257 pixels sum to exactly
// 2^16 - 1 in each channel, 258 and 272 to more.
TEST(SmearExact, LongestRunsOfWhiteAtTheSumLimits) {
  for (const Form& f : kForms)
    for (int32_t a : {257, 258, 272}) {
      const float x = float(a - 16) / 256.0f;
      Check(f, 300, 300, 300, 300, 0, {x}, SeedForLongestRun(a));
    }
}

// One pixel across (or down) takes one draw a row (or column): counts at and around the blocks
// the lengths are drawn in leave the generator as the plain forms do.
TEST(SmearExact, DrawCountsAroundTheDrawBlocks) {
  for (int32_t n : {1, 2, 63, 64, 65, 127, 128, 129, 200}) {
    Check(kForms[0], 1, n, 1, n, uint32_t(n), {0.0f, 0.5f});
    Check(kForms[1], n, 1, n, 1, uint32_t(n), {0.0f, 0.5f});
  }
}

// A target that is also the source: each run still averages the picture as it was.
TEST(SmearExact, TargetThatIsItsOwnSource) {
  for (const Form& f : kForms)
    for (float x : {0.0f, 0.5f, 1.0f}) {
      const Pic start(203, 117, 9);
      Pic a(start), b(start);
      EngineSrand(5);
      f.fast(&a.b, &a.b, x);
      EngineSrand(5);
      f.plain(&b.b, &b.b, x);
      ASSERT_EQ(Diff(a, b), "") << f.name << " at " << x;
    }
}

}  // namespace
