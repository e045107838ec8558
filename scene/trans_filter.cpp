// The averaging transitions: mosaic blocks, the horizontal box blur and the random smears.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/pixel_kernels.h"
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

// x / n by a multiply: with m = ceil(2^40 / n) the error of x * m / 2^40 stays below x / 2^40,
// under the 1 / n that separates a fraction from the next integer for x < 2^20 and n < 2^12.
struct Divider {
  uint64_t m = 0;
  Divider() = default;
  explicit Divider(uint32_t n) : m(((uint64_t(1) << 40) + n - 1) / n) {}
  uint32_t operator()(uint32_t x) const { return uint32_t((uint64_t(x) * m) >> 40); }
};

// Dividers of 1 .. count.
std::vector<Divider> dividers(int32_t count) {
  std::vector<Divider> t(size_t(count) + 1);
  for (int32_t n = 1; n <= count; ++n) t[size_t(n)] = Divider(uint32_t(n));
  return t;
}

void store_keep_alpha(uint8_t* d, uint32_t bgr) {
  uint32_t v;
  std::memcpy(&v, d, 4);
  v = bgr | (v & 0xFF000000u);
  std::memcpy(d, &v, 4);
}
}  // namespace

namespace {
// Adds the bytes of n pixels to 16-bit sums (one per byte).
void add_row16(uint16_t* acc, const uint8_t* s, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    __m128i* lo = reinterpret_cast<__m128i*>(acc + 4 * i);
    __m128i* hi = reinterpret_cast<__m128i*>(acc + 4 * i + 8);
    _mm_storeu_si128(lo, _mm_add_epi16(_mm_loadu_si128(lo), _mm_unpacklo_epi8(v, z)));
    _mm_storeu_si128(hi, _mm_add_epi16(_mm_loadu_si128(hi), _mm_unpackhi_epi8(v, z)));
  }
#endif
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] = uint16_t(acc[k] + s[k]);
}

// d := the pattern's colour bytes with d's own alpha.
void merge_row(uint8_t* d, const uint32_t* pat, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
    const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pat + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(_mm_and_si128(dv, keep), pv));
  }
#endif
  for (; i < n; ++i) store_keep_alpha(d + 4 * i, pat[i]);
}
}  // namespace

void TransMosaic(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t n = static_cast<int32_t>(clamp_progress(x) * 32.0f + 8.0f);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  // Column sums of a band of at most 40 rows stay below 2^16; the block sums are taken from them.
  std::vector<uint16_t> cols(size_t(w) * 4 + 16);
  std::vector<uint32_t> pattern(static_cast<size_t>(w));
  for (int32_t by = 0; by < h; by += n) {
    const int32_t bh = min32(n, h - by);
    std::fill(cols.begin(), cols.end(), uint16_t(0));
    for (int32_t y = by; y < by + bh; ++y) add_row16(cols.data(), source->At(0, y), w);
    for (int32_t b0 = 0; b0 < w; b0 += n) {
      const int32_t end = min32(w, b0 + n);
      uint32_t sb = 0, sg = 0, sr = 0;
      for (int32_t i = b0; i < end; ++i) {
        sb += cols[size_t(i) * 4];
        sg += cols[size_t(i) * 4 + 1];
        sr += cols[size_t(i) * 4 + 2];
      }
      // Edge blocks are cut by the picture and averaged over what is left of them.
      const uint32_t count = uint32_t(end - b0) * uint32_t(bh);
      const uint32_t colour = pack_bgr(sb / count, sg / count, sr / count);
      std::fill(pattern.begin() + b0, pattern.begin() + end, colour);
    }
    for (int32_t y = by; y < by + bh; ++y) merge_row(target->At(0, y), pattern.data(), w);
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

namespace {
// The average B, G, R of `count` neighbouring pixels, alpha 0.
uint32_t average_run(const uint8_t* s, int32_t count, const Divider& div) {
  uint32_t sum[4] = {0, 0, 0, 0};
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  __m128i acc = z;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    const __m128i pair = _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z));
    acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(pair, z), _mm_unpackhi_epi16(pair, z)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), acc);
#endif
  for (; i < count; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += s[4 * i + c];
  return pack_bgr(div(sum[0]), div(sum[1]), div(sum[2]));
}

void fill_run(uint8_t* d, int32_t count, uint32_t v) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(int32_t(v));
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), vv);
#endif
  for (; i < count; ++i) std::memcpy(d + 4 * i, &v, 4);
}

int32_t smear_run_limit(float x) { return static_cast<int32_t>(clamp_progress(x) * 256.0f + 16.0f); }

// Adds the bytes of n pixels to 32-bit sums (one per byte).
void add_row32(uint32_t* acc, const uint8_t* s, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    const __m128i lo = _mm_unpacklo_epi8(v, z), hi = _mm_unpackhi_epi8(v, z);
    const __m128i part[4] = {_mm_unpacklo_epi16(lo, z), _mm_unpackhi_epi16(lo, z), _mm_unpacklo_epi16(hi, z),
                             _mm_unpackhi_epi16(hi, z)};
    for (int k = 0; k < 4; ++k) {
      __m128i* a = reinterpret_cast<__m128i*>(acc + 4 * (i + k));
      _mm_storeu_si128(a, _mm_add_epi32(_mm_loadu_si128(a), part[k]));
    }
  }
#endif
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] += s[k];
}

// Index lists of runs grouped by a row (counting sort): list of row r is [first[r], first[r + 1]).
struct RowBuckets {
  std::vector<int32_t> first, items;
  void build(const std::vector<int32_t>& row_of, int32_t rows) {
    first.assign(size_t(rows) + 1, 0);
    for (int32_t r : row_of) ++first[size_t(r) + 1];
    for (int32_t r = 0; r < rows; ++r) first[size_t(r) + 1] += first[size_t(r)];
    items.resize(row_of.size());
    std::vector<int32_t> at(first.begin(), first.end() - 1);
    for (size_t i = 0; i < row_of.size(); ++i) items[size_t(at[size_t(row_of[i])]++)] = int32_t(i);
  }
};
}  // namespace

void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const std::vector<Divider> div = dividers(a);
  const Divider by_a{uint32_t(a)};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->At(0, y);
    uint8_t* d = target->At(0, y);
    for (int32_t pos = 0; pos < w;) {
      const uint32_t r = uint32_t(EngineRand());
      const int32_t len = min32(int32_t(r - by_a(r) * uint32_t(a)) + 1, w - pos);
      fill_run(d + 4 * pos, len, average_run(s + 4 * pos, len, div[size_t(len)]));
      pos += len;
    }
  }
}

void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  // The runs are drawn column by column from the top, as the sequence is consumed; the pictures
  // are then walked row by row, which the caches prefer to columns.
  const std::vector<Divider> div = dividers(a);
  const Divider by_a{uint32_t(a)};
  std::vector<int32_t> col, start, last;
  const size_t expected = size_t(w) * (size_t(h) * 2 / size_t(a + 1) + 2);
  col.reserve(expected);
  start.reserve(expected);
  last.reserve(expected);
  for (int32_t c = 0; c < w; ++c)
    for (int32_t pos = 0; pos < h;) {
      const uint32_t r = uint32_t(EngineRand());
      const int32_t len = min32(int32_t(r - by_a(r) * uint32_t(a)) + 1, h - pos);
      col.push_back(c);
      start.push_back(pos);
      last.push_back(pos + len - 1);
      pos += len;
    }
  RowBuckets ends, starts;
  ends.build(last, h);
  starts.build(start, h);
  std::vector<uint32_t> value(col.size());
  // Runs of at most 257 pixels keep their sums below 2^16.
  auto sum_runs = [&](auto* sums, auto add_row) {
    for (int32_t y = 0; y < h; ++y) {
      add_row(sums, source->At(0, y), w);
      for (int32_t k = ends.first[size_t(y)]; k < ends.first[size_t(y) + 1]; ++k) {
        const int32_t run = ends.items[size_t(k)];
        auto* sum = sums + size_t(col[size_t(run)]) * 4;
        const Divider& n = div[size_t(last[size_t(run)] - start[size_t(run)] + 1)];
        value[size_t(run)] = pack_bgr(n(sum[0]), n(sum[1]), n(sum[2]));
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
      }
    }
  };
  if (a <= 257) {
    std::vector<uint16_t> sums(size_t(w) * 4 + 16, 0);
    sum_runs(sums.data(), add_row16);
  } else {
    std::vector<uint32_t> sums(size_t(w) * 4 + 16, 0u);
    sum_runs(sums.data(), add_row32);
  }
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t k = starts.first[size_t(y)]; k < starts.first[size_t(y) + 1]; ++k) {
      const int32_t run = starts.items[size_t(k)];
      row[size_t(col[size_t(run)])] = value[size_t(run)];
    }
    std::memcpy(target->At(0, y), row.data(), size_t(w) * 4);
  }
}
