// The blur transition: a horizontal box blur whose window grows with the progress.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/pixel_kernels.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"
#include "scene/trans_sums.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using trans::clamp_progress;
using trans::min32;
using trans::usable32;

namespace {
// The blur divides window sums (below 2^18) by window sizes (up to 641) in single precision:
// sum * (1/d) + 0.5/d truncates to exactly sum / d, because a quotient that is not whole lies at
// least 1/d below the next integer and the rounding error stays far under 0.5/d.
struct Reciprocal {
  float scale, bias;
};
Reciprocal reciprocal(int32_t d) { return {1.0f / float(d), 0.5f / float(d)}; }

// Per-column reciprocal of the window size, and the window limits of a row of `width`.
struct BlurColumns {
  std::vector<Reciprocal> rc;
  std::vector<int32_t> lo, hi;  // window [lo, hi) in prefix-sum indices
  std::vector<float> scale4, bias4;  // rc four times over per column, for whole-pixel registers
};

BlurColumns blur_columns(int32_t a, int32_t width, int32_t out) {
  BlurColumns c;
  c.rc.resize(size_t(out));
  c.lo.resize(size_t(out));
  c.hi.resize(size_t(out));
  for (int32_t i = 0; i < out; ++i) {
    const int32_t lo = i - a < 0 ? 0 : i - a;
    const int32_t hi = i + a >= width ? width - 1 : i + a;
    c.lo[size_t(i)] = lo;
    c.hi[size_t(i)] = hi + 1;
    c.rc[size_t(i)] = reciprocal(hi - lo + 1);
  }
  c.scale4.resize(size_t(out) * 4);
  c.bias4.resize(size_t(out) * 4);
  for (size_t i = 0; i < size_t(out) * 4; ++i) {
    c.scale4[i] = c.rc[i / 4].scale;
    c.bias4[i] = c.rc[i / 4].bias;
  }
  return c;
}

void blur_row(uint8_t* d, const uint8_t* s, int32_t width, int32_t out, const BlurColumns& cols, std::vector<int32_t>& prefix) {
  // prefix[4 * i + c]: sum of channel c over source columns 0 .. i - 1.
  int32_t* P = prefix.data();
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  __m128i run = z;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P), run);
  for (; i < width; ++i) {
    int32_t px;
    std::memcpy(&px, s + 4 * i, 4);
    run = _mm_add_epi32(run, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(px), z), z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P + 4 * (i + 1)), run);
  }
  const __m128i colour = _mm_set_epi32(0, -1, -1, -1);
  int32_t j = 0;
  for (; j + 1 < out; j += 2) {
    __m128i q[2];
    for (int t = 0; t < 2; ++t) {
      const size_t c = size_t(j + t);
      const __m128i sum = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * cols.hi[c])),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * cols.lo[c])));
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(cols.rc[c].scale)),
                                  _mm_set1_ps(cols.rc[c].bias));
      q[t] = _mm_and_si128(_mm_cvttps_epi32(v), colour);
    }
    const __m128i packed = _mm_packs_epi32(q[0], q[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * j), _mm_packus_epi16(packed, packed));
  }
  i = j;
#else
  for (int c = 0; c < 4; ++c) P[c] = 0;
  for (int32_t k = 0; k < width; ++k)
    for (int c = 0; c < 4; ++c) P[4 * (k + 1) + c] = P[4 * k + c] + s[4 * k + c];
#endif
  for (; i < out; ++i) {
    const size_t c = size_t(i);
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t sum = P[4 * cols.hi[c] + ch] - P[4 * cols.lo[c] + ch];
      d[4 * i + ch] = static_cast<uint8_t>(float(sum) * cols.rc[c].scale + cols.rc[c].bias);
    }
    d[4 * i + 3] = 0;
  }
}
#if defined(__SSE2__)
// Columns from .. to - 1 of the row, each with its own window, one pixel to a register.
void blur_edge_columns(uint8_t* d, const int32_t* P, const BlurColumns& cols, int32_t from, int32_t to) {
  const int32_t* lo = cols.lo.data();
  const int32_t* hi = cols.hi.data();
  const Reciprocal* rc = cols.rc.data();
  const __m128i colour = _mm_set_epi32(0, -1, -1, -1);
  auto quot = [&](int32_t c) {
    const __m128i sum = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * hi[c])),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * lo[c])));
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(rc[c].scale)), _mm_set1_ps(rc[c].bias));
    return _mm_and_si128(_mm_cvttps_epi32(v), colour);
  };
  int32_t j = from;
  for (; j + 1 < to; j += 2) {
    const __m128i packed = _mm_packs_epi32(quot(j), quot(j + 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * j), _mm_packus_epi16(packed, packed));
  }
  if (j < to) {
    const __m128i packed = _mm_packs_epi32(quot(j), quot(j));
    const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
    std::memcpy(d + 4 * j, &v, 4);
  }
}

// Window sums of columns j and j + 1 divided as the plain path divides them.
__attribute__((target("avx2"))) inline __m256i blur_quot2(const int32_t* P, int32_t j, int32_t a, __m256 scale,
                                                          __m256 bias) {
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 4 * (j + a + 1)));
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(P + 4 * (j - a)));
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(hi, lo)), scale), bias));
}

// Columns from .. to - 1, each with its own window and divisor, two to a register.
__attribute__((target("avx2"))) void blur_edge_columns_avx2(uint8_t* d, const int32_t* P, const BlurColumns& cols,
                                                            int32_t from, int32_t to) {
  const int32_t* lo = cols.lo.data();
  const int32_t* hi = cols.hi.data();
  const float* sc = cols.scale4.data();
  const float* bi = cols.bias4.data();
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  int32_t j = from;
  for (; j + 4 <= to; j += 4) {
    __m256i q[2];
    for (int t = 0; t < 2; ++t) {
      const int32_t c = j + 2 * t;
      const __m256i h2 = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * hi[c]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * hi[c + 1])), 1);
      const __m256i l2 = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * lo[c]))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * lo[c + 1])), 1);
      const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(h2, l2)), _mm256_loadu_ps(sc + 4 * c)),
                                     _mm256_loadu_ps(bi + 4 * c));
      q[t] = _mm256_cvttps_epi32(v);
    }
    const __m256i k = _mm256_permute4x64_epi64(_mm256_packs_epi32(q[0], q[1]), _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i px = _mm_packus_epi16(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * j), _mm_and_si128(px, colour));
  }
  blur_edge_columns(d, P, cols, j, to);
}

// The same row with AVX2: the columns whose window lies whole inside the row share one window
// size, so their sums come two pixels to a register straight from the prefix row.
__attribute__((target("avx2"))) void blur_row_avx2(uint8_t* d, const uint8_t* s, int32_t width, int32_t out,
                                                   int32_t a, const BlurColumns& cols, int32_t* P) {
  __m128i run = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P), run);
  for (int32_t i = 0; i < width; ++i) {
    int32_t px;
    std::memcpy(&px, s + 4 * i, 4);
    run = _mm_add_epi32(run, _mm_cvtepu8_epi32(_mm_cvtsi32_si128(px)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P + 4 * (i + 1)), run);
  }
  // Whole windows: columns a .. width - 1 - a.
  const int32_t in0 = min32(a, out);
  const int32_t in1 = trans::max32(in0, min32(out, width - a));
  blur_edge_columns_avx2(d, P, cols, 0, in0);
  int32_t i = in0;
  if (in1 > in0) {
    const __m256 scale = _mm256_set1_ps(cols.rc[size_t(in0)].scale);
    const __m256 bias = _mm256_set1_ps(cols.rc[size_t(in0)].bias);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= in1; i += 4) {
      const __m256i q = _mm256_permute4x64_epi64(_mm256_packs_epi32(blur_quot2(P, i, a, scale, bias), blur_quot2(P, i + 2, a, scale, bias)), _MM_SHUFFLE(3, 1, 2, 0));
      const __m128i px = _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_and_si128(px, colour));
    }
  }
  blur_edge_columns_avx2(d, P, cols, i, out);
}
#endif
}  // namespace

void TransBlurSmear(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = static_cast<int32_t>(clamp_progress(x) * 320.0f);
  if (a <= 1) {
    CopyRect32(source, target, 0, 0, target->Width(), target->Height(), 0, 0);
    return;
  }
  // The window runs over the source row; the target gets the columns both have.
  const int32_t width = source->Width();
  const int32_t out = min32(target->Width(), width);
  const int32_t h = min32(target->Height(), source->Height());
  const BlurColumns cols = blur_columns(a, width, out);
  std::vector<int32_t> prefix(size_t(width + 1) * 4);
#if defined(__SSE2__)
  if (pix::has_avx2()) {
    for (int32_t y = 0; y < h; ++y) blur_row_avx2(target->At(0, y), source->At(0, y), width, out, a, cols, prefix.data());
    return;
  }
#endif
  for (int32_t y = 0; y < h; ++y) blur_row(target->At(0, y), source->At(0, y), width, out, cols, prefix);
}
