// Row kernels shared by the blits: the exact per-byte arithmetic of both paths, four pixels at a
// time where SSE2 is there (bit-identical to the plain loops, which also do the row ends).
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace pix {

// Plain: d + ((s - d) * a >> 8) on B, G, R. Pair: d + ((s - d) * (a >> 1) >> 7) on all four.
enum class Formula { Plain, Pair };
// Where the weight a comes from: the source pixel's alpha, that alpha scaled by p (a * p >> 8),
// or the constant p.
enum class Weight { SrcAlpha, SrcAlphaScaled, Constant };
// What the plain formula leaves in the alpha byte: the weight, or the base pixel's own alpha.
enum class AlphaOut { Weight, KeepBase };

template <Formula F, Weight W, AlphaOut A>
inline void blend_px(uint8_t* out, const uint8_t* base, const uint8_t* s, int32_t p) {
  const int32_t a = W == Weight::Constant ? p : W == Weight::SrcAlphaScaled ? (s[3] * p) >> 8 : s[3];
  int32_t r[4];
  if constexpr (F == Formula::Plain) {
    for (int c = 0; c < 3; ++c) r[c] = base[c] + (((s[c] - base[c]) * a) >> 8);
    r[3] = A == AlphaOut::Weight ? a : base[3];
  } else {
    const int32_t h = a >> 1;
    for (int c = 0; c < 4; ++c) r[c] = base[c] + (((s[c] - base[c]) * h) >> 7);
  }
  for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(r[c]);
}

#if defined(__SSE2__)
inline __m128i broadcast_alpha(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// Two pixels as 16-bit lanes.
template <Formula F, Weight W, AlphaOut A>
inline __m128i blend2(__m128i b, __m128i s, __m128i p, __m128i colour_lanes) {
  __m128i a = W == Weight::Constant ? p : broadcast_alpha(s);
  if constexpr (W == Weight::SrcAlphaScaled) a = _mm_mulhi_epu16(a, p);  // p holds the opacity << 8
  const __m128i diff = _mm_sub_epi16(s, b);
  if constexpr (F == Formula::Plain) {
    // (2 (s - d)) * (128 a) >> 16 is exactly (s - d) * a >> 8, and both factors fit 16 bits.
    __m128i r = _mm_add_epi16(b, _mm_mulhi_epi16(_mm_slli_epi16(diff, 1), _mm_slli_epi16(a, 7)));
    const __m128i alpha = A == AlphaOut::Weight ? a : b;
    return _mm_or_si128(_mm_and_si128(colour_lanes, r), _mm_andnot_si128(colour_lanes, alpha));
  } else {
    return _mm_add_epi16(b, _mm_srai_epi16(_mm_mullo_epi16(diff, _mm_srli_epi16(a, 1)), 7));
  }
}
#endif

#if defined(__SSE2__)
// The same arithmetic eight pixels at a time where the processor has AVX2 (every x86-64 chip of
// the last decade); the lanes work in 128-bit halves exactly as the SSE2 code does.
inline bool has_avx2() {
  static const bool v = __builtin_cpu_supports("avx2");
  return v;
}

__attribute__((target("avx2"))) inline __m256i broadcast_alpha8(__m256i v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
}

// Merge false leaves the alpha lanes for the caller to set from whole bytes.
template <Formula F, Weight W, AlphaOut A, bool Merge = true>
__attribute__((target("avx2"))) inline __m256i blend4x(__m256i b, __m256i s, __m256i p, __m256i colour_lanes) {
  __m256i a = W == Weight::Constant ? p : broadcast_alpha8(s);
  if constexpr (W == Weight::SrcAlphaScaled) a = _mm256_mulhi_epu16(a, p);  // p holds the opacity << 8
  const __m256i diff = _mm256_sub_epi16(s, b);
  if constexpr (F == Formula::Plain) {
    __m256i r = _mm256_add_epi16(b, _mm256_mulhi_epi16(_mm256_slli_epi16(diff, 1), _mm256_slli_epi16(a, 7)));
    if constexpr (!Merge) return r;
    const __m256i alpha = A == AlphaOut::Weight ? a : b;
    return _mm256_or_si256(_mm256_and_si256(colour_lanes, r), _mm256_andnot_si256(colour_lanes, alpha));
  } else {
    return _mm256_add_epi16(b, _mm256_srai_epi16(_mm256_mullo_epi16(diff, _mm256_srli_epi16(a, 1)), 7));
  }
}

// Eight pixels of blend_row; returns how many pixels it did (a multiple of 8).
template <Formula F, Weight W, AlphaOut A, bool ConstSrc>
__attribute__((target("avx2"))) int64_t blend_row_avx2(uint8_t* out, const uint8_t* base, const uint8_t* s,
                                                       int64_t n, int32_t p) {
  const __m256i z = _mm256_setzero_si256();
  // a * p >> 8 is the high half of a * (p << 8).
  const __m256i pv = _mm256_set1_epi16(static_cast<int16_t>(W == Weight::SrcAlphaScaled ? p << 8 : p));
  const __m256i cl = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  constexpr bool kLate = F == Formula::Plain;
  const __m256i am = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const __m256i sc = ConstSrc ? _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))) : z;
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i * 4));
    const __m256i sv = ConstSrc ? sc : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    const __m256i lo = blend4x<F, W, A, !kLate>(_mm256_unpacklo_epi8(bv, z), _mm256_unpacklo_epi8(sv, z), pv, cl);
    const __m256i hi = blend4x<F, W, A, !kLate>(_mm256_unpackhi_epi8(bv, z), _mm256_unpackhi_epi8(sv, z), pv, cl);
    __m256i r = _mm256_packus_epi16(lo, hi);
    if constexpr (kLate) {
      // The plain path's alpha byte is set whole, after packing.
      __m256i from;
      if constexpr (A == AlphaOut::KeepBase) {
        from = bv;
      } else if constexpr (W == Weight::SrcAlpha) {
        from = sv;
      } else if constexpr (W == Weight::Constant) {
        from = _mm256_set1_epi8(static_cast<char>(p));
      } else {
        const __m256i alo = _mm256_mulhi_epu16(broadcast_alpha8(_mm256_unpacklo_epi8(sv, z)), pv);
        const __m256i ahi = _mm256_mulhi_epu16(broadcast_alpha8(_mm256_unpackhi_epi8(sv, z)), pv);
        from = _mm256_packus_epi16(alo, ahi);
      }
      r = _mm256_blendv_epi8(r, from, am);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 4), r);
  }
  return i;
}

// The source blended over a background, then added to the destination, in one pass.
template <Formula F>
__attribute__((target("avx2"))) int64_t add_blend_row_avx2(uint8_t* d, const uint8_t* s, const uint8_t* g,
                                                           int64_t n) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i cl = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i am = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i gv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + i * 4));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
    // On the plain path the blended alpha and the final alpha are both the source's alpha byte.
    constexpr bool kMerge = F == Formula::Pair;
    const __m256i t = _mm256_packus_epi16(
        blend4x<F, Weight::SrcAlpha, AlphaOut::Weight, kMerge>(_mm256_unpacklo_epi8(gv, z), _mm256_unpacklo_epi8(sv, z), z, cl),
        blend4x<F, Weight::SrcAlpha, AlphaOut::Weight, kMerge>(_mm256_unpackhi_epi8(gv, z), _mm256_unpackhi_epi8(sv, z), z, cl));
    __m256i r = _mm256_adds_epu8(dv, t);
    if constexpr (F == Formula::Plain) r = _mm256_blendv_epi8(r, sv, am);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), r);
  }
  return i;
}

// The source pulled toward the tint by k, then blended over the destination by its own alpha.
__attribute__((target("avx2"))) inline int64_t tint_alpha_row_avx2(uint8_t* d, const uint8_t* s,
                                                                   const uint8_t* tint4, int64_t n, int32_t k) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i cl = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i kv = _mm256_set1_epi16(static_cast<int16_t>(k));
  const __m256i tc = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tint4)));
  const __m256i tlo = _mm256_unpacklo_epi8(tc, z), thi = _mm256_unpackhi_epi8(tc, z);
  const __m256i am = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
    // The tinted colour's weight is the source alpha, and the result's alpha byte is that alpha.
    const __m256i slo = _mm256_unpacklo_epi8(sv, z), shi = _mm256_unpackhi_epi8(sv, z);
    const __m256i vlo = blend4x<Formula::Plain, Weight::Constant, AlphaOut::KeepBase, false>(slo, tlo, kv, cl);
    const __m256i vhi = blend4x<Formula::Plain, Weight::Constant, AlphaOut::KeepBase, false>(shi, thi, kv, cl);
    const __m256i lo = blend4x<Formula::Plain, Weight::Constant, AlphaOut::Weight, false>(_mm256_unpacklo_epi8(dv, z), vlo, broadcast_alpha8(slo), cl);
    const __m256i hi = blend4x<Formula::Plain, Weight::Constant, AlphaOut::Weight, false>(_mm256_unpackhi_epi8(dv, z), vhi, broadcast_alpha8(shi), cl);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), sv, am));
  }
  return i;
}
#else
inline bool has_avx2() { return false; }
template <Formula F>
int64_t add_blend_row_avx2(uint8_t*, const uint8_t*, const uint8_t*, int64_t) { return 0; }
inline int64_t tint_alpha_row_avx2(uint8_t*, const uint8_t*, const uint8_t*, int64_t, int32_t) { return 0; }
#endif

// n pixels; out may be base. With const_src, s is 16 bytes holding one pixel four times.
template <Formula F, Weight W, AlphaOut A, bool ConstSrc = false>
inline void blend_row(uint8_t* out, const uint8_t* base, const uint8_t* s, int64_t n, int32_t p) {
  int64_t i = 0;
#if defined(__SSE2__)
  if (n >= 8 && has_avx2()) i = blend_row_avx2<F, W, A, ConstSrc>(out, base, s, n, p);
  const __m128i z = _mm_setzero_si128();
  const __m128i pv = _mm_set1_epi16(static_cast<int16_t>(W == Weight::SrcAlphaScaled ? p << 8 : p));
  const __m128i cl = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i sc = ConstSrc ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)) : z;
  for (; i + 4 <= n; i += 4) {
    const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i * 4));
    const __m128i sv = ConstSrc ? sc : _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    const __m128i lo = blend2<F, W, A>(_mm_unpacklo_epi8(bv, z), _mm_unpacklo_epi8(sv, z), pv, cl);
    const __m128i hi = blend2<F, W, A>(_mm_unpackhi_epi8(bv, z), _mm_unpackhi_epi8(sv, z), pv, cl);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) blend_px<F, W, A>(out + i * 4, base + i * 4, ConstSrc ? s : s + i * 4, p);
}

// Saturating add or subtract of s to d. AllFour: every byte; otherwise B, G, R with the alpha
// byte taken from d (KeepBase) or from s (Weight).
enum class Bytes { AllFour, ColourKeep, ColourFromSource };

#if defined(__SSE2__)
template <bool Add, Bytes K>
__attribute__((target("avx2"))) int64_t addsub_row_avx2(uint8_t* d, const uint8_t* s, int64_t n) {
  const __m256i cm = _mm256_set1_epi32(0x00FFFFFF);
  int64_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
    __m256i r = Add ? _mm256_adds_epu8(dv, sv) : _mm256_subs_epu8(dv, sv);
    if constexpr (K == Bytes::ColourKeep) r = _mm256_or_si256(_mm256_and_si256(cm, r), _mm256_andnot_si256(cm, dv));
    if constexpr (K == Bytes::ColourFromSource) r = _mm256_or_si256(_mm256_and_si256(cm, r), _mm256_andnot_si256(cm, sv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), r);
  }
  return i;
}
#endif

template <bool Add, Bytes K>
inline void addsub_row(uint8_t* d, const uint8_t* s, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
  if (n >= 8 && has_avx2()) i = addsub_row_avx2<Add, K>(d, s, n);
  const __m128i cm = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    __m128i r = Add ? _mm_adds_epu8(dv, sv) : _mm_subs_epu8(dv, sv);
    if constexpr (K == Bytes::ColourKeep) r = _mm_or_si128(_mm_and_si128(cm, r), _mm_andnot_si128(cm, dv));
    if constexpr (K == Bytes::ColourFromSource) r = _mm_or_si128(_mm_and_si128(cm, r), _mm_andnot_si128(cm, sv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), r);
  }
#endif
  for (; i < n; ++i) {
    uint8_t* p = d + i * 4;
    const uint8_t* q = s + i * 4;
    const int cn = K == Bytes::AllFour ? 4 : 3;
    for (int c = 0; c < cn; ++c) {
      int v = Add ? p[c] + q[c] : p[c] - q[c];
      p[c] = static_cast<uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
    if (K == Bytes::ColourFromSource) p[3] = q[3];
  }
}

}  // namespace pix
