#include "gfx/glyph_blend.h"

#include <cstring>

#include "gfx/pixel_kernels.h"

namespace glyph {

namespace {

struct Colour {
  int32_t c[4];  // B, G, R and 0 for the alpha byte
  explicit Colour(uint32_t colorref)
      : c{int32_t((colorref >> 16) & 0xFF), int32_t((colorref >> 8) & 0xFF), int32_t(colorref & 0xFF), 0} {}
};

// One row from column `from` on, the way the renderer has always blended. The wide rows below
// skip more than this does (groups of coverage that cannot change a byte), never less.
void reference_row(uint8_t* d, const uint8_t* v, int32_t from, int32_t width, const Colour& col, bool pair) {
  const int32_t* c = col.c;
  if (pair) {
    for (int32_t k = from; k + 1 < width; k += 2) {
      if (v[k] == 0 && v[k + 1] == 0) continue;
      for (int p = 0; p < 2; ++p) {
        int32_t half = v[k + p] >> 1;
        uint8_t* px = d + ptrdiff_t(k + p) * 4;
        for (int b = 0; b < 4; ++b) px[b] = static_cast<uint8_t>(px[b] + (((c[b] - px[b]) * half) >> 7));
      }
    }
  } else {
    for (int32_t k = from; k < width; ++k) {
      if (v[k] == 0) continue;
      uint8_t* px = d + ptrdiff_t(k) * 4;
      for (int b = 0; b < 3; ++b) px[b] = static_cast<uint8_t>(px[b] + (((c[b] - px[b]) * v[k]) >> 8));
    }
  }
}

void reference_rows(uint8_t* dest, size_t pitch, const uint8_t* bitmap, int32_t width, int32_t h,
                    const Colour& col, bool pair) {
  for (int32_t r = 0; r < h; ++r)
    reference_row(dest + size_t(r) * pitch, bitmap + size_t(r) * size_t(width), 0, width, col, pair);
}

// A group of coverage values that leaves every byte as it is: all 0 on the plain path; all
// below 2 on the pair path, whose weight is v >> 1.
[[maybe_unused]] constexpr uint32_t kIdle32[2] = {0xFFFFFFFFu, 0xFEFEFEFEu};
[[maybe_unused]] constexpr uint64_t kIdle64[2] = {~uint64_t(0), 0xFEFEFEFEFEFEFEFEull};

#if defined(__SSE2__)
// Both formulas in 16-bit lanes, exact: on the plain path (2 (c - d)) * (128 v) >> 16 is
// (c - d) * v >> 8 with both factors inside 16 bits; on the pair path (c - d) * (v >> 1) fits
// 16 bits as it is. The plain path's alpha lanes get weight 0, which keeps the byte.
template <bool Pair>
inline __m128i blend_lanes(__m128i d, __m128i w, __m128i c) {
  if constexpr (Pair) return _mm_add_epi16(d, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(c, d), w), 7));
  else return _mm_add_epi16(d, _mm_mulhi_epi16(_mm_sub_epi16(c, _mm_add_epi16(d, d)), w));
}

// Four pixels a step; the row ends go to the reference.
template <bool Pair>
int32_t sse2_row(uint8_t* d, const uint8_t* v, int32_t width, __m128i c, __m128i wmask) {
  const __m128i z = _mm_setzero_si128();
  int32_t k = 0;
  for (; k + 4 <= width; k += 4) {
    uint32_t cv;
    std::memcpy(&cv, v + k, 4);
    if ((cv & kIdle32[Pair]) == 0) continue;
    __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(cv)), z);
    w = _mm_unpacklo_epi16(w, w);
    __m128i wl = _mm_unpacklo_epi32(w, w), wh = _mm_unpackhi_epi32(w, w);  // each value in a pixel's 4 lanes
    if constexpr (Pair) {
      wl = _mm_srli_epi16(wl, 1);
      wh = _mm_srli_epi16(wh, 1);
    } else {
      wl = _mm_and_si128(_mm_slli_epi16(wl, 7), wmask);
      wh = _mm_and_si128(_mm_slli_epi16(wh, 7), wmask);
    }
    __m128i* p = reinterpret_cast<__m128i*>(d + ptrdiff_t(k) * 4);
    const __m128i dv = _mm_loadu_si128(p);
    _mm_storeu_si128(p, _mm_packus_epi16(blend_lanes<Pair>(_mm_unpacklo_epi8(dv, z), wl, c),
                                         blend_lanes<Pair>(_mm_unpackhi_epi8(dv, z), wh, c)));
  }
  return k;
}

// The colour as 16-bit lanes of two pixels (doubled for the plain formula) and the weight mask.
template <bool Pair>
__m128i colour_lanes(const Colour& col) {
  const int16_t m = Pair ? 1 : 2;
  return _mm_set_epi16(0, int16_t(col.c[2] * m), int16_t(col.c[1] * m), int16_t(col.c[0] * m), 0,
                       int16_t(col.c[2] * m), int16_t(col.c[1] * m), int16_t(col.c[0] * m));
}

template <bool Pair>
void sse2_rows(uint8_t* dest, size_t pitch, const uint8_t* bitmap, int32_t width, int32_t h, const Colour& col) {
  const __m128i c = colour_lanes<Pair>(col);
  const __m128i wmask = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* d = dest + size_t(r) * pitch;
    const uint8_t* v = bitmap + size_t(r) * size_t(width);
    const int32_t k = sse2_row<Pair>(d, v, width, c, wmask);
    if (k + (Pair ? 1 : 0) < width) reference_row(d, v, k, width, col, Pair);
  }
}

template <bool Pair>
__attribute__((target("avx2"))) inline __m256i blend_lanes8(__m256i d, __m256i w, __m256i c) {
  if constexpr (Pair)
    return _mm256_add_epi16(d, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(c, d), w), 7));
  else return _mm256_add_epi16(d, _mm256_mulhi_epi16(_mm256_sub_epi16(c, _mm256_add_epi16(d, d)), w));
}

// The byte shuffle that spreads coverage values over the 16-bit lanes the way unpacking a row
// of eight pixels lays them out: the low half of each 128-bit lane holds pixels (0, 1 | 4, 5),
// the high half (2, 3 | 6, 7). The plain path's alpha lanes read zero.
__attribute__((target("avx2"))) __m256i spread_index(int32_t first, bool pair) {
  alignas(32) int8_t idx[32];
  for (int lane = 0; lane < 2; ++lane)
    for (int p = 0; p < 2; ++p)
      for (int ch = 0; ch < 4; ++ch) {
        const int at = lane * 16 + p * 8 + ch * 2;
        idx[at] = ch == 3 && !pair ? int8_t(-128) : int8_t(first + lane * 4 + p);
        idx[at + 1] = int8_t(-128);
      }
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(idx));
}

template <bool Pair>
__attribute__((target("avx2"))) void avx2_rows(uint8_t* dest, size_t pitch, const uint8_t* bitmap, int32_t width,
                                               int32_t h, const Colour& col) {
  const __m128i c4 = colour_lanes<Pair>(col);
  const __m256i c = _mm256_broadcastsi128_si256(c4);
  const __m256i ilo = spread_index(0, Pair), ihi = spread_index(2, Pair);
  const __m256i z = _mm256_setzero_si256();
  const __m128i wmask = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* d = dest + size_t(r) * pitch;
    const uint8_t* v = bitmap + size_t(r) * size_t(width);
    int32_t k = 0;
    for (; k + 8 <= width; k += 8) {
      uint64_t cv;
      std::memcpy(&cv, v + k, 8);
      if ((cv & kIdle64[Pair]) == 0) continue;
      const __m256i b = _mm256_broadcastq_epi64(_mm_cvtsi64_si128(static_cast<int64_t>(cv)));
      __m256i wl = _mm256_shuffle_epi8(b, ilo), wh = _mm256_shuffle_epi8(b, ihi);
      if constexpr (Pair) {
        wl = _mm256_srli_epi16(wl, 1);
        wh = _mm256_srli_epi16(wh, 1);
      } else {
        wl = _mm256_slli_epi16(wl, 7);
        wh = _mm256_slli_epi16(wh, 7);
      }
      __m256i* p = reinterpret_cast<__m256i*>(d + ptrdiff_t(k) * 4);
      const __m256i dv = _mm256_loadu_si256(p);
      _mm256_storeu_si256(p, _mm256_packus_epi16(blend_lanes8<Pair>(_mm256_unpacklo_epi8(dv, z), wl, c),
                                                 blend_lanes8<Pair>(_mm256_unpackhi_epi8(dv, z), wh, c)));
    }
    // A group of four, then single pixels; most widths end here.
    if (k + (Pair ? 1 : 0) < width) {
      if (k + 4 <= width) k += sse2_row<Pair>(d + ptrdiff_t(k) * 4, v + k, 4, c4, wmask);
      reference_row(d, v, k, width, col, Pair);
    }
  }
}
#endif

}  // namespace

bool PathAvailable(BlendPath path) {
#if defined(__SSE2__)
  if (path == BlendPath::Avx2) return pix::has_avx2();
  return true;
#else
  return path == BlendPath::Reference;
#endif
}

BlendPath BestPath() {
  static const BlendPath best = PathAvailable(BlendPath::Avx2)   ? BlendPath::Avx2
                                : PathAvailable(BlendPath::Sse2) ? BlendPath::Sse2
                                                                 : BlendPath::Reference;
  return best;
}

void BlendRows(BlendPath path, uint8_t* dest, size_t pitch, const uint8_t* bitmap, int32_t width, int32_t h,
               uint32_t colorref, bool pair) {
  if (width <= 0 || h <= 0) return;
  const Colour col(colorref);
  if (!PathAvailable(path)) path = BlendPath::Reference;
#if defined(__SSE2__)
  if (path == BlendPath::Avx2) {
    pair ? avx2_rows<true>(dest, pitch, bitmap, width, h, col) : avx2_rows<false>(dest, pitch, bitmap, width, h, col);
    return;
  }
  if (path == BlendPath::Sse2) {
    pair ? sse2_rows<true>(dest, pitch, bitmap, width, h, col) : sse2_rows<false>(dest, pitch, bitmap, width, h, col);
    return;
  }
#endif
  reference_rows(dest, pitch, bitmap, width, h, col, pair);
}

}  // namespace glyph
