// Channel sums shared by the averaging transitions: exact division by a multiply, and rows of
// pixels added byte by byte into 16- or 32-bit sums.
#pragma once
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace trans {
inline uint32_t pack_bgr(uint32_t b, uint32_t g, uint32_t r) { return b | (g << 8) | (r << 16); }

// x / n by a multiply: with m = ceil(2^40 / n) the error of x * m / 2^40 stays below x / 2^40,
// under the 1 / n that separates a fraction from the next integer for x < 2^20 and n < 2^12.
struct Divider {
  uint64_t m = 0;
  Divider() = default;
  explicit Divider(uint32_t n) : m(((uint64_t(1) << 40) + n - 1) / n) {}
  uint32_t operator()(uint32_t x) const { return uint32_t((uint64_t(x) * m) >> 40); }
};

inline void store_keep_alpha(uint8_t* d, uint32_t bgr) {
  uint32_t v;
  std::memcpy(&v, d, 4);
  v = bgr | (v & 0xFF000000u);
  std::memcpy(d, &v, 4);
}

// Adds the bytes of n pixels to 16-bit sums (one per byte).
inline void add_row16(uint16_t* acc, const uint8_t* s, int32_t n) {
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

// Adds the bytes of n pixels to 32-bit sums (one per byte).
inline void add_row32(uint32_t* acc, const uint8_t* s, int32_t n) {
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
}  // namespace trans
