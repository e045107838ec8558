// The blur's running-sum paths against the plain form: the float quotient checked for every
// window sum and size, then every path byte for byte over sizes that put the cut and whole window
// stretches, the four-pixel blocks and their leftovers, and the odd last row each in play, and
// over pictures that drive the sums to their limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/pixel_kernels.h"
#include "scene/trans_blur.h"
#include "scene/trans_primitives.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// A window holds at most 641 pixels of at most 255, so every sum is below 255 * 641 + 1.
constexpr int32_t kMaxWindow = 641;
constexpr int32_t kSums = 255 * kMaxWindow + 1;

TEST(BlurQuotient, FloatFormIsExactIntegerDivision) {
  // The registers' multiply and add (rounded one after the other), four sums at a time.
  for (int32_t d = 1; d <= kMaxWindow; ++d) {
    const float scale = 1.0f / float(d), bias = 0.5f / float(d);
#if defined(__SSE2__)
    const __m128 vs = _mm_set1_ps(scale), vb = _mm_set1_ps(bias);
    for (int32_t s = 0; s < kSums; s += 4) {
      alignas(16) int32_t q[4];
      const __m128i sums = _mm_setr_epi32(s, s + 1, s + 2, s + 3);
      _mm_store_si128(reinterpret_cast<__m128i*>(q),
                      _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), vs), vb)));
      for (int32_t k = 0; k < 4; ++k) ASSERT_EQ(q[k], (s + k) / d) << "sum " << s + k << " size " << d;
    }
#else
    for (int32_t s = 0; s < kSums; ++s) {
      const float m = float(s) * scale;
      ASSERT_EQ(static_cast<int32_t>(m + bias), s / d) << "sum " << s << " size " << d;
    }
#endif
  }
}

#if defined(__SSE2__)
// The fused form: the sum kept as the bits of the float 2^22 + S + 0.5, times 1/d less 2^22/d in
// one rounding. Returns the first (sum, size) it gets wrong, or -1.
__attribute__((target("fma"))) int64_t FirstFusedMiss() {
  for (int32_t d = 1; d <= kMaxWindow; ++d) {
    const float scale = 1.0f / float(d);
    const __m128 vs = _mm_set1_ps(scale), vo = _mm_set1_ps(-4194304.0f * scale);
    for (int32_t s = 0; s < kSums; s += 4) {
      alignas(16) int32_t q[4];
      const __m128i bits = _mm_add_epi32(_mm_set1_epi32(0x4A800001), _mm_setr_epi32(2 * s, 2 * s + 2, 2 * s + 4, 2 * s + 6));
      _mm_store_si128(reinterpret_cast<__m128i*>(q), _mm_cvttps_epi32(_mm_fmadd_ps(_mm_castsi128_ps(bits), vs, vo)));
      for (int32_t k = 0; k < 4; ++k)
        if (q[k] != (s + k) / d) return int64_t(s + k) * 1000 + d;
    }
  }
  return -1;
}

TEST(BlurQuotient, FusedFormIsExactIntegerDivision) {
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "no FMA";
  // 2^22 + 0.5 has those bits, and every sum keeps the float below 2^23.
  float base;
  const int32_t bits = 0x4A800001;
  std::memcpy(&base, &bits, 4);
  ASSERT_EQ(base, 4194304.5f);
  EXPECT_EQ(FirstFusedMiss(), -1);
}
#endif

using transfast::Diff;
using transfast::Pic;

struct Path {
  const char* name;
  trans::BlurPath path;
};
const Path kPaths[] = {{"best", trans::BlurPath::Best}, {"sse2", trans::BlurPath::Sse2}, {"plain", trans::BlurPath::Plain}};

void ExpectSameFrom(const Pic& src, const Pic& start, const std::vector<float>& xs, const std::string& what) {
  for (float x : xs) {
    Pic want(start);
    ref::BlurSmear(&want.b, &src.b, x);
    for (const Path& p : kPaths) {
      Pic got(start);
      trans::BlurSmearOn(&got.b, &src.b, x, p.path);
      ASSERT_EQ(Diff(got, want), "") << p.name << " " << what << " at " << x;
    }
  }
}

void ExpectSame(int32_t tw, int32_t th, int32_t sw, int32_t sh, const std::vector<float>& xs) {
  const Pic src(sw, sh, uint32_t(tw * 31 + sw)), start(tw, th, uint32_t(th * 17 + sh));
  ExpectSameFrom(src, start, xs,
                 std::to_string(tw) + "x" + std::to_string(th) + " from " + std::to_string(sw) + "x" + std::to_string(sh));
}

// A progress for every radius 0 .. 320, and the ends and beyond.
std::vector<float> EveryRadius() {
  std::vector<float> xs;
  for (int32_t a = 0; a <= 320; ++a) xs.push_back((float(a) + 0.25f) / 320.0f);
  xs.insert(xs.end(), {0.0f, 1.0f / 256.0f, 1.0f, 1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()});
  return xs;
}

TEST(BlurPaths, NarrowRowsAtEveryRadius) {
  // Rows narrower than the window (it then stands still over the row), rows where the whole
  // window stretch is a few pixels long, and one or two rows.
  for (int32_t w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 19}) ExpectSame(w, 3, w, 3, EveryRadius());
  ExpectSame(7, 1, 7, 1, EveryRadius());
  ExpectSame(9, 2, 9, 2, EveryRadius());
}

TEST(BlurPaths, RowsAroundTheWidestWindow) {
  // 641 is the widest window: one column either side changes which stretches meet.
  for (int32_t w : {480, 481, 482, 483, 639, 640, 641, 642, 643, 646})
    ExpectSame(w, 3, w, 3, {0.25f, 0.5f, 0.75f, 0.999f, 1.0f, 241.0f / 320.0f, 160.5f / 320.0f});
}

TEST(BlurPaths, TargetsWiderAndNarrowerThanTheSource) {
  const std::vector<float> xs = {2.5f / 320.0f, 0.1f, 0.3f, 0.5f, 0.75f, 1.0f};
  struct Case {
    int32_t tw, th, sw, sh;
  };
  const Case cases[] = {{203, 117, 250, 90}, {150, 80, 97, 133}, {33, 5, 700, 4}, {700, 4, 33, 5},
                        {1281, 3, 1281, 3},  {1, 9, 40, 9},      {40, 9, 1, 9}};
  for (const Case& c : cases) ExpectSame(c.tw, c.th, c.sw, c.sh, xs);
}

TEST(BlurPaths, SumsAtTheirLimits) {
  // White rows hold the largest sum each window can; a white half beside a black one, and white
  // and black bands a window or so wide, swing the running sums as far and as fast as they go.
  struct Case {
    const char* what;
    std::function<uint8_t(int32_t x, int32_t y)> value;
  } cases[] = {
      {"white", [](int32_t, int32_t) { return uint8_t(255); }},
      {"white left half", [](int32_t x, int32_t) { return uint8_t(x < 640 ? 255 : 0); }},
      {"white right half", [](int32_t x, int32_t) { return uint8_t(x < 640 ? 0 : 255); }},
      {"bands of 321", [](int32_t x, int32_t y) { return uint8_t((x + 97 * y) / 321 % 2 ? 255 : 0); }},
      {"bands of 641", [](int32_t x, int32_t y) { return uint8_t((x + 13 * y) / 641 % 2 ? 0 : 255); }},
  };
  std::vector<float> xs;
  for (int32_t a = 2; a <= 320; a += a < 120 || a > 240 ? 3 : 13) xs.push_back((float(a) + 0.25f) / 320.0f);
  for (int32_t a : {127, 128, 129, 255, 256, 257}) xs.push_back((float(a) + 0.25f) / 320.0f);
  for (const Case& c : cases)
    for (int32_t w : {1280, 700}) {
      Pic src(w, 5, 0), start(w, 5, 3);
      for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < w; ++x)
          for (int ch = 0; ch < 4; ++ch) src.b.At(x, y)[ch] = ch == 3 ? uint8_t(x) : c.value(x, y);
      ExpectSameFrom(src, start, xs, std::string(c.what) + " " + std::to_string(w) + " wide");
    }
}

TEST(BlurPaths, TheScreen) {
  ExpectSame(1280, 720, 1280, 720, {0.2f, 0.5f, 0.75f, 1.0f});
}

}  // namespace
