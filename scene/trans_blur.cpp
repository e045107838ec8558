// The blur transition: a horizontal box blur whose window grows with the progress.
//
// Each row keeps a running window sum (the entering pixel added, the leaving one taken off) and
// divides it as it goes, so nothing is stored between passes. The row splits into at most three
// stretches: the left end, where the window is cut and only gains pixels; the middle, where it
// slides whole (or, in a row narrower than the window, covers the row and stands still); and the
// right end, where it only loses pixels.
#include "scene/trans_blur.h"

#include <cstring>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/pixel_kernels.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using trans::clamp_progress;
using trans::max32;
using trans::min32;
using trans::usable32;

namespace {

// The frame's window layout over a source row of `width` giving `out` target columns.
// Columns [0, gain_end) only gain pixels, [gain_end, lose_begin) slide whole (or stand still when
// `still`), [lose_begin, out) only lose pixels.
struct BlurPlan {
  int32_t a = 0, width = 0, out = 0;
  int32_t gain_end = 0, lose_begin = 0;
  bool still = false;
  // Per column: the window size d, and scale = 1/d, bias = 0.5/d, offset = -2^22/d. A window sum
  // (below 2^18) times 1/d plus 0.5/d in single precision truncates to exactly sum / d: a quotient
  // that is not whole lies at least 1/d below the next integer and the rounding error stays far
  // under 0.5/d. The offset serves the fused form of the AVX2 rows.
  const int32_t* size = nullptr;
  const float* scale = nullptr;
  const float* bias = nullptr;
  const float* offset = nullptr;
};

// The per-column tables, reused from frame to frame (at most one source row wide).
struct BlurTables {
  std::vector<int32_t> size;
  std::vector<float> scale, bias, offset;
};

BlurPlan make_plan(int32_t a, int32_t width, int32_t out, BlurTables& t) {
  BlurPlan p;
  p.a = a;
  p.width = width;
  p.out = out;
  // Column i gains pixel i + a while that is in the row, and loses pixel i - a - 1 once it is.
  const int32_t gain_stop = min32(out, max32(0, width - a));
  const int32_t lose_start = min32(out, a + 1);
  p.still = lose_start > gain_stop;
  p.gain_end = p.still ? gain_stop : lose_start;
  p.lose_begin = p.still ? lose_start : gain_stop;
  t.size.resize(size_t(out));
  t.scale.resize(size_t(out));
  t.bias.resize(size_t(out));
  t.offset.resize(size_t(out));
  for (int32_t i = 0; i < out; ++i) {
    const int32_t hi = min32(i + a, width - 1), lo = max32(i - a, 0);
    const int32_t d = hi - lo + 1;
    t.size[size_t(i)] = d;
    t.scale[size_t(i)] = 1.0f / float(d);
    t.bias[size_t(i)] = 0.5f / float(d);
    t.offset[size_t(i)] = -4194304.0f * t.scale[size_t(i)];
  }
  p.size = t.size.data();
  p.scale = t.scale.data();
  p.bias = t.bias.data();
  p.offset = t.offset.data();
  return p;
}

// Plain form: one channel sum at a time, divided in integers (the same quotients as the float
// form above, for every sum a window can hold).
void blur_row_plain(uint8_t* d, const uint8_t* s, const BlurPlan& p) {
  int32_t sum[3] = {0, 0, 0};
  for (int32_t k = 0; k < min32(p.a, p.width); ++k)
    for (int c = 0; c < 3; ++c) sum[c] += s[4 * k + c];
  for (int32_t i = 0; i < p.out; ++i) {
    const int32_t enter = i + p.a, leave = i - p.a - 1;
    for (int c = 0; c < 3; ++c) {
      if (enter < p.width) sum[c] += s[4 * size_t(enter) + c];
      if (leave >= 0) sum[c] -= s[4 * size_t(leave) + c];
      d[4 * size_t(i) + c] = static_cast<uint8_t>(sum[c] / p.size[i]);
    }
    d[4 * size_t(i) + 3] = 0;
  }
}

#if defined(__SSE2__)
// SSE2: one row, one pixel's four channel sums to a register.
inline __m128i quot_sse2(__m128i sum, __m128 scale, __m128 bias) {
  return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), scale), bias));
}

inline __m128i load_px(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// The four pixels of `v` as 32-bit channels.
inline void spread4_sse2(__m128i v, __m128i px[4]) {
  const __m128i z = _mm_setzero_si128();
  const __m128i lo = _mm_unpacklo_epi8(v, z), hi = _mm_unpackhi_epi8(v, z);
  px[0] = _mm_unpacklo_epi16(lo, z);
  px[1] = _mm_unpackhi_epi16(lo, z);
  px[2] = _mm_unpacklo_epi16(hi, z);
  px[3] = _mm_unpackhi_epi16(hi, z);
}

inline __m128i spread1_sse2(__m128i v) {
  const __m128i z = _mm_setzero_si128();
  return _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, z), z);
}

// Columns from .. to - 1 of one stretch; `Var` when the window size changes from column to column.
template <bool Gain, bool Lose, bool Var>
void stretch_sse2(uint8_t* d, const uint8_t* s, const BlurPlan& p, int32_t from, int32_t to, __m128i& sum) {
  if (from >= to) return;
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  __m128 scale = _mm_set1_ps(p.scale[from]), bias = _mm_set1_ps(p.bias[from]);
  const size_t a = size_t(p.a);
  int32_t i = from;
  for (; i + 4 <= to; i += 4) {
    __m128i in[4], off[4], q[4];
    if constexpr (Gain) spread4_sse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (size_t(i) + a))), in);
    if constexpr (Lose) spread4_sse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (size_t(i) - a - 1))), off);
    for (int j = 0; j < 4; ++j) {
      if constexpr (Gain && Lose) {
        sum = _mm_add_epi32(sum, _mm_sub_epi32(in[j], off[j]));
      } else if constexpr (Gain) {
        sum = _mm_add_epi32(sum, in[j]);
      } else if constexpr (Lose) {
        sum = _mm_sub_epi32(sum, off[j]);
      }
      if constexpr (Var) {
        scale = _mm_set1_ps(p.scale[i + j]);
        bias = _mm_set1_ps(p.bias[i + j]);
      }
      q[j] = quot_sse2(sum, scale, bias);
    }
    const __m128i px = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * size_t(i)), _mm_and_si128(px, colour));
  }
  for (; i < to; ++i) {
    if constexpr (Gain) sum = _mm_add_epi32(sum, spread1_sse2(load_px(s + 4 * (size_t(i) + a))));
    if constexpr (Lose) sum = _mm_sub_epi32(sum, spread1_sse2(load_px(s + 4 * (size_t(i) - a - 1))));
    if constexpr (Var) {
      scale = _mm_set1_ps(p.scale[i]);
      bias = _mm_set1_ps(p.bias[i]);
    }
    const __m128i q = quot_sse2(sum, scale, bias);
    const __m128i packed = _mm_packs_epi32(q, q);
    const int32_t v = _mm_cvtsi128_si32(_mm_and_si128(_mm_packus_epi16(packed, packed), colour));
    std::memcpy(d + 4 * size_t(i), &v, 4);
  }
}

void blur_row_sse2(uint8_t* d, const uint8_t* s, const BlurPlan& p) {
  __m128i sum = _mm_setzero_si128();
  const int32_t first = min32(p.a, p.width);
  int32_t k = 0;
  for (; k + 4 <= first; k += 4) {
    __m128i px[4];
    spread4_sse2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * size_t(k))), px);
    sum = _mm_add_epi32(_mm_add_epi32(sum, _mm_add_epi32(px[0], px[1])), _mm_add_epi32(px[2], px[3]));
  }
  for (; k < first; ++k) sum = _mm_add_epi32(sum, spread1_sse2(load_px(s + 4 * size_t(k))));
  stretch_sse2<true, false, true>(d, s, p, 0, p.gain_end, sum);
  if (p.still) {
    stretch_sse2<false, false, false>(d, s, p, p.gain_end, p.lose_begin, sum);
  } else {
    stretch_sse2<true, true, false>(d, s, p, p.gain_end, p.lose_begin, sum);
  }
  stretch_sse2<false, true, true>(d, s, p, p.lose_begin, p.out, sum);
}

// AVX2 with FMA: two rows at once, row 0 in the low half of each register and row 1 in the high
// half. Each channel's running sum S is kept as the bits of the float 2^22 + S + 0.5 (exact while
// S < 2^22), so it grows by 2 per unit; then (2^22 + S + 0.5) / d - 2^22 / d in one fused
// multiply-add is (S + 0.5) / d rounded once, which truncates to exactly S / d for every sum a
// window can hold, and no conversion is needed on the way in.
#define QOR_AVX2 __attribute__((target("avx2,fma")))

constexpr int32_t kSumBase = 0x4A800001;  // the bits of 2^22 + 0.5

QOR_AVX2 inline __m256i load_pair16(const uint8_t* p0, const uint8_t* p1) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1)), 1);
}

QOR_AVX2 inline __m256i load_pair4(const uint8_t* p0, const uint8_t* p1) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load_px(p0)), load_px(p1), 1);
}

// `mixed` holds entering and leaving bytes interleaved (unpack of the two loads). Pixel J (0 or 1)
// of that half becomes 16-bit pairs (entering, leaving) per channel, alpha dropped, and one
// multiply-add makes them 2 * (entering - leaving) per 32-bit channel.
template <int J>
QOR_AVX2 inline __m256i doubled_change(__m256i mixed) {
  const __m256i m = _mm256_setr_epi8(8 * J, -1, 8 * J + 1, -1, 8 * J + 2, -1, 8 * J + 3, -1, 8 * J + 4, -1, 8 * J + 5,
                                     -1, -1, -1, -1, -1, 8 * J, -1, 8 * J + 1, -1, 8 * J + 2, -1, 8 * J + 3, -1,
                                     8 * J + 4, -1, 8 * J + 5, -1, -1, -1, -1, -1);
  return _mm256_madd_epi16(_mm256_shuffle_epi8(mixed, m), _mm256_set1_epi32(int32_t(0xFFFE0002u)));
}

// The same from a plain load of four pixels when only one side moves: pixel J (0 .. 3) of each
// half as 2 * pixel (entering) or -2 * pixel (leaving) per 32-bit channel.
template <int J, bool Leaving>
QOR_AVX2 inline __m256i doubled_one_side(__m256i v) {
  constexpr char b = 4 * J, g = 4 * J + 1, r = 4 * J + 2, z = -1;
  const __m256i m = Leaving ? _mm256_setr_epi8(z, z, b, z, z, z, g, z, z, z, r, z, z, z, z, z, z, z, b, z, z, z, g, z,
                                               z, z, r, z, z, z, z, z)
                            : _mm256_setr_epi8(b, z, z, z, g, z, z, z, r, z, z, z, z, z, z, z, b, z, z, z, g, z, z, z,
                                               r, z, z, z, z, z, z, z);
  return _mm256_madd_epi16(_mm256_shuffle_epi8(v, m), _mm256_set1_epi32(int32_t(0xFFFE0002u)));
}

QOR_AVX2 inline __m256i quot_pair(__m256i sum, __m256 scale, __m256 offset) {
  return _mm256_cvttps_epi32(_mm256_fmadd_ps(_mm256_castsi256_ps(sum), scale, offset));
}

// Row 0 in the low half of each register, row 1 in the high half. The two may be one row (the
// last of an odd count): both halves then write the same bytes.
struct RowPair {
  uint8_t* d0;
  uint8_t* d1;
  const uint8_t* s0;
  const uint8_t* s1;
};

template <bool Var>
QOR_AVX2 inline __m256i step_pair(__m256i& sum, __m256i change, const BlurPlan& p, int32_t i, __m256 scale,
                                  __m256 offset) {
  sum = _mm256_add_epi32(sum, change);
  if constexpr (Var) {
    scale = _mm256_set1_ps(p.scale[i]);
    offset = _mm256_set1_ps(p.offset[i]);
  }
  return quot_pair(sum, scale, offset);
}

// Columns i .. i + 3 of both rows as pixels: row 0's four in the low half, row 1's in the high.
template <bool Gain, bool Lose, bool Var>
QOR_AVX2 inline __m256i block_pair(const RowPair& r, const BlurPlan& p, int32_t i, __m256 scale, __m256 offset,
                                   __m256i& sum) {
  const size_t ein = 4 * (size_t(i) + size_t(p.a)), eoff = 4 * (size_t(i) - size_t(p.a) - 1);
  const __m256i none = _mm256_setzero_si256();
  const __m256i in = Gain ? load_pair16(r.s0 + ein, r.s1 + ein) : none;
  const __m256i off = Lose ? load_pair16(r.s0 + eoff, r.s1 + eoff) : none;
  __m256i c[4];
  if constexpr (Gain && Lose) {
    const __m256i lo = _mm256_unpacklo_epi8(in, off), hi = _mm256_unpackhi_epi8(in, off);
    c[0] = doubled_change<0>(lo);
    c[1] = doubled_change<1>(lo);
    c[2] = doubled_change<0>(hi);
    c[3] = doubled_change<1>(hi);
  } else if constexpr (Gain || Lose) {
    const __m256i v = Gain ? in : off;
    c[0] = doubled_one_side<0, Lose>(v);
    c[1] = doubled_one_side<1, Lose>(v);
    c[2] = doubled_one_side<2, Lose>(v);
    c[3] = doubled_one_side<3, Lose>(v);
  } else {
    c[0] = c[1] = c[2] = c[3] = none;
  }
  const __m256i q0 = step_pair<Var>(sum, c[0], p, i, scale, offset);
  const __m256i q1 = step_pair<Var>(sum, c[1], p, i + 1, scale, offset);
  const __m256i q2 = step_pair<Var>(sum, c[2], p, i + 2, scale, offset);
  const __m256i q3 = step_pair<Var>(sum, c[3], p, i + 3, scale, offset);
  return _mm256_packus_epi16(_mm256_packs_epi32(q0, q1), _mm256_packs_epi32(q2, q3));
}

template <bool Gain, bool Lose, bool Var>
QOR_AVX2 void stretch_pair(const RowPair& rows, const BlurPlan& plan, int32_t from, int32_t to, __m256i& sum) {
  if (from >= to) return;
  // Copies no store can reach, so the stores do not make the loop reload them.
  const RowPair r = rows;
  const BlurPlan p = plan;
  const __m256 scale = _mm256_set1_ps(p.scale[from]), offset = _mm256_set1_ps(p.offset[from]);
  int32_t i = from;
  // Eight columns a round, so that each row gets one whole-register store.
  for (; i + 8 <= to; i += 8) {
    const __m256i x = block_pair<Gain, Lose, Var>(r, p, i, scale, offset, sum);
    const __m256i y = block_pair<Gain, Lose, Var>(r, p, i + 4, scale, offset, sum);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.d0 + 4 * size_t(i)), _mm256_permute2x128_si256(x, y, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.d1 + 4 * size_t(i)), _mm256_permute2x128_si256(x, y, 0x31));
  }
  if (i + 4 <= to) {
    const __m256i x = block_pair<Gain, Lose, Var>(r, p, i, scale, offset, sum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.d0 + 4 * size_t(i)), _mm256_castsi256_si128(x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.d1 + 4 * size_t(i)), _mm256_extracti128_si256(x, 1));
    i += 4;
  }
  const __m256i none = _mm256_setzero_si256();
  for (; i < to; ++i) {
    const size_t ein = 4 * (size_t(i) + size_t(p.a)), eoff = 4 * (size_t(i) - size_t(p.a) - 1);
    const __m256i in = Gain ? load_pair4(r.s0 + ein, r.s1 + ein) : none;
    const __m256i off = Lose ? load_pair4(r.s0 + eoff, r.s1 + eoff) : none;
    const __m256i q = step_pair<Var>(sum, doubled_change<0>(_mm256_unpacklo_epi8(in, off)), p, i, scale, offset);
    const __m256i packed = _mm256_packs_epi32(q, q);
    const __m256i px = _mm256_packus_epi16(packed, packed);
    const int32_t v0 = _mm256_cvtsi256_si32(px), v1 = _mm_cvtsi128_si32(_mm256_extracti128_si256(px, 1));
    std::memcpy(r.d0 + 4 * size_t(i), &v0, 4);
    std::memcpy(r.d1 + 4 * size_t(i), &v1, 4);
  }
}

// The sums of the window left of column 0 (columns 0 .. a - 1), in the float-bits form. Up to
// 320 pixels are added as 16-bit lanes first: each lane gets at most 80 of them.
QOR_AVX2 __m256i first_sums(const RowPair& r, const BlurPlan& p) {
  const int32_t first = min32(p.a, p.width);
  const __m256i none = _mm256_setzero_si256();
  __m256i lo = none, hi = none;
  int32_t c = 0;
  for (; c + 4 <= first; c += 4) {
    const __m256i v = load_pair16(r.s0 + 4 * size_t(c), r.s1 + 4 * size_t(c));
    lo = _mm256_add_epi16(lo, _mm256_unpacklo_epi8(v, none));
    hi = _mm256_add_epi16(hi, _mm256_unpackhi_epi8(v, none));
  }
  // The four 16-bit pixel slots of each half widened, added, doubled, alpha dropped.
  const __m256i w = _mm256_add_epi32(_mm256_add_epi32(_mm256_unpacklo_epi16(lo, none), _mm256_unpackhi_epi16(lo, none)),
                                     _mm256_add_epi32(_mm256_unpacklo_epi16(hi, none), _mm256_unpackhi_epi16(hi, none)));
  __m256i t = _mm256_and_si256(_mm256_add_epi32(w, w), _mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0));
  for (; c < first; ++c)
    t = _mm256_add_epi32(t, doubled_change<0>(_mm256_unpacklo_epi8(load_pair4(r.s0 + 4 * size_t(c), r.s1 + 4 * size_t(c)), none)));
  return _mm256_add_epi32(t, _mm256_set1_epi32(kSumBase));
}

QOR_AVX2 void blur_pair_avx2(const RowPair& r, const BlurPlan& p) {
  __m256i sum = first_sums(r, p);
  stretch_pair<true, false, true>(r, p, 0, p.gain_end, sum);
  if (p.still) {
    stretch_pair<false, false, false>(r, p, p.gain_end, p.lose_begin, sum);
  } else {
    stretch_pair<true, true, false>(r, p, p.gain_end, p.lose_begin, sum);
  }
  stretch_pair<false, true, true>(r, p, p.lose_begin, p.out, sum);
}

QOR_AVX2 void blur_avx2(CBuffer* target, const CBuffer* source, int32_t h, const BlurPlan& p) {
  for (int32_t y = 0; y < h; y += 2) {
    const int32_t y1 = min32(y + 1, h - 1);
    blur_pair_avx2({target->At(0, y), target->At(0, y1), source->At(0, y), source->At(0, y1)}, p);
  }
}
#undef QOR_AVX2

bool has_avx2_fma() {
  static const bool v = pix::has_avx2() && __builtin_cpu_supports("fma");
  return v;
}
#endif
}  // namespace

namespace trans {

void BlurSmearOn(CBuffer* target, const CBuffer* source, float x, BlurPath path) {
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
  thread_local BlurTables tables;
  const BlurPlan plan = make_plan(a, width, out, tables);
#if defined(__SSE2__)
  if (path == BlurPath::Best && has_avx2_fma()) {
    blur_avx2(target, source, h, plan);
    return;
  }
  if (path != BlurPath::Plain) {
    for (int32_t y = 0; y < h; ++y) blur_row_sse2(target->At(0, y), source->At(0, y), plan);
    return;
  }
#endif
  (void)path;
  for (int32_t y = 0; y < h; ++y) blur_row_plain(target->At(0, y), source->At(0, y), plan);
}

}  // namespace trans

void TransBlurSmear(CBuffer* target, const CBuffer* source, float x) {
  trans::BlurSmearOn(target, source, x, trans::BlurPath::Best);
}
