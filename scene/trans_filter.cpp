// The averaging transitions: mosaic blocks, the horizontal box blur and the random smears.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/buffer.h"
#include "scene/random.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using trans::clamp_progress;
using trans::min32;
using trans::usable32;

namespace {
uint32_t pack_bgr(uint32_t b, uint32_t g, uint32_t r) { return b | (g << 8) | (r << 16); }

void store_keep_alpha(uint8_t* d, uint32_t bgr) {
  uint32_t v;
  std::memcpy(&v, d, 4);
  v = bgr | (v & 0xFF000000u);
  std::memcpy(d, &v, 4);
}
}  // namespace

void TransMosaic(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t n = static_cast<int32_t>(clamp_progress(x) * 32.0f + 8.0f);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const int32_t blocks = (w + n - 1) / n;
  std::vector<uint32_t> sums(size_t(blocks) * 3);
  std::vector<uint32_t> colour(static_cast<size_t>(blocks));
  for (int32_t by = 0; by < h; by += n) {
    const int32_t bh = min32(n, h - by);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t y = by; y < by + bh; ++y) {
      const uint8_t* s = source->At(0, y);
      for (int32_t b = 0; b < blocks; ++b) {
        uint32_t sb = 0, sg = 0, sr = 0;
        const int32_t end = min32(w, (b + 1) * n);
        for (int32_t i = b * n; i < end; ++i) {
          sb += s[4 * i];
          sg += s[4 * i + 1];
          sr += s[4 * i + 2];
        }
        sums[size_t(b) * 3] += sb;
        sums[size_t(b) * 3 + 1] += sg;
        sums[size_t(b) * 3 + 2] += sr;
      }
    }
    for (int32_t b = 0; b < blocks; ++b) {
      // Edge blocks are cut by the picture and averaged over what is left of them.
      const uint32_t count = uint32_t(min32(n, w - b * n)) * uint32_t(bh);
      colour[size_t(b)] = pack_bgr(sums[size_t(b) * 3] / count, sums[size_t(b) * 3 + 1] / count,
                                   sums[size_t(b) * 3 + 2] / count);
    }
    for (int32_t y = by; y < by + bh; ++y) {
      uint8_t* d = target->At(0, y);
      for (int32_t b = 0; b < blocks; ++b) {
        const int32_t end = min32(w, (b + 1) * n);
        for (int32_t i = b * n; i < end; ++i) store_keep_alpha(d + 4 * i, colour[size_t(b)]);
      }
    }
  }
}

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
  for (int32_t y = 0; y < h; ++y) blur_row(target->At(0, y), source->At(0, y), width, out, cols, prefix);
}

namespace {
// The average B, G, R of `count` pixels `step` bytes apart, alpha 0.
uint32_t average(const uint8_t* s, int32_t count, int64_t step) {
  uint32_t b = 0, g = 0, r = 0;
  for (int32_t i = 0; i < count; ++i, s += step) {
    b += s[0];
    g += s[1];
    r += s[2];
  }
  const uint32_t n = uint32_t(count);
  return pack_bgr(b / n, g / n, r / n);
}

void fill(uint8_t* d, int32_t count, int64_t step, uint32_t v) {
  for (int32_t i = 0; i < count; ++i, d += step) std::memcpy(d, &v, 4);
}

int32_t smear_run_limit(float x) { return static_cast<int32_t>(clamp_progress(x) * 256.0f + 16.0f); }
}  // namespace

void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->At(0, y);
    uint8_t* d = target->At(0, y);
    for (int32_t pos = 0; pos < w;) {
      const int32_t len = min32(EngineRand() % a + 1, w - pos);
      fill(d + 4 * pos, len, 4, average(s + 4 * pos, len, 4));
      pos += len;
    }
  }
}

void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  for (int32_t col = 0; col < w; ++col) {
    const uint8_t* s = source->At(col, 0);
    uint8_t* d = target->At(col, 0);
    for (int32_t pos = 0; pos < h;) {
      const int32_t len = min32(EngineRand() % a + 1, h - pos);
      fill(d + int64_t(pos) * target->m_nPitch, len, target->m_nPitch,
           average(s + int64_t(pos) * source->m_nPitch, len, source->m_nPitch));
      pos += len;
    }
  }
}
