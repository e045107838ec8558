// Row kernels shared by the blits: the exact per-byte arithmetic of both paths, four pixels at a
// time where SSE2 is there (bit-identical to the plain loops, which also do the row ends).
#pragma once
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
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
  if constexpr (W == Weight::SrcAlphaScaled) a = _mm_srli_epi16(_mm_mullo_epi16(a, p), 8);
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

// n pixels; out may be base. With const_src, s is 16 bytes holding one pixel four times.
template <Formula F, Weight W, AlphaOut A, bool ConstSrc = false>
inline void blend_row(uint8_t* out, const uint8_t* base, const uint8_t* s, int64_t n, int32_t p) {
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  const __m128i pv = _mm_set1_epi16(static_cast<int16_t>(p));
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

template <bool Add, Bytes K>
inline void addsub_row(uint8_t* d, const uint8_t* s, int64_t n) {
  int64_t i = 0;
#if defined(__SSE2__)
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
