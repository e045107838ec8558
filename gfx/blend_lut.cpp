// Table cross-fade over raw bytes.
#include <cstring>

#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

namespace {
// blend[a][s][d] of the main object's table: min(255, (s (a + 1) >> 8) + (d (256 - a) >> 8)).
int blend_entry(int a, int s, int d) {
  const int v = ((s * (a + 1)) >> 8) + ((d * (256 - a)) >> 8);
  return v > 255 ? 255 : v;
}

void lut_row(const uint8_t* a, const uint8_t* b, uint8_t* o, int32_t n, const uint8_t* table) {
  int32_t i = 0;
  // Unchanged stretches go eight at a time.
  for (; i + 8 <= n; i += 8) {
    uint64_t va, vb;
    std::memcpy(&va, a + i, 8);
    std::memcpy(&vb, b + i, 8);
    if (va == vb) {
      std::memcpy(o + i, &va, 8);
      continue;
    }
    for (int j = i; j < i + 8; ++j) o[j] = a[j] == b[j] ? a[j] : table[a[j] * 256 + b[j]];
  }
  for (; i < n; ++i) o[i] = a[i] == b[i] ? a[i] : table[a[i] * 256 + b[i]];
}

#if defined(__SSE2__)
__attribute__((target("avx2"))) inline __m256i arith_half(__m256i xs, __m256i ys, __m256i ws, __m256i wd) {
  return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(xs, ws), 8),
                          _mm256_srli_epi16(_mm256_mullo_epi16(ys, wd), 8));
}

__attribute__((target("avx2"))) int32_t arith_row_avx2(const uint8_t* a, const uint8_t* b, uint8_t* o,
                                                       int32_t n, int alpha) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i ws = _mm256_set1_epi16(static_cast<int16_t>(alpha + 1));
  const __m256i wd = _mm256_set1_epi16(static_cast<int16_t>(256 - alpha));
  int32_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    const __m256i r = _mm256_packus_epi16(arith_half(_mm256_unpacklo_epi8(x, z), _mm256_unpacklo_epi8(y, z), ws, wd),
                                          arith_half(_mm256_unpackhi_epi8(x, z), _mm256_unpackhi_epi8(y, z), ws, wd));
    const __m256i eq = _mm256_cmpeq_epi8(x, y);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i),
                        _mm256_or_si256(_mm256_and_si256(eq, x), _mm256_andnot_si256(eq, r)));
  }
  return i;
}
#endif

void arith_row(const uint8_t* a, const uint8_t* b, uint8_t* o, int32_t n, int alpha) {
  int32_t i = 0;
#if defined(__SSE2__)
  if (pix::has_avx2()) i = arith_row_avx2(a, b, o, n, alpha);
  const __m128i z = _mm_setzero_si128();
  const __m128i ws = _mm_set1_epi16(static_cast<int16_t>(alpha + 1));
  const __m128i wd = _mm_set1_epi16(static_cast<int16_t>(256 - alpha));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    auto half = [&](__m128i xs, __m128i ys) {
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(xs, ws), 8), _mm_srli_epi16(_mm_mullo_epi16(ys, wd), 8));
    };
    const __m128i r = _mm_packus_epi16(half(_mm_unpacklo_epi8(x, z), _mm_unpacklo_epi8(y, z)),
                                       half(_mm_unpackhi_epi8(x, z), _mm_unpackhi_epi8(y, z)));
    const __m128i eq = _mm_cmpeq_epi8(x, y);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm_or_si128(_mm_and_si128(eq, x), _mm_andnot_si128(eq, r)));
  }
#endif
  for (; i < n; ++i) o[i] = a[i] == b[i] ? a[i] : static_cast<uint8_t>(blend_entry(alpha, a[i], b[i]));
}

// When the table handed in is exactly one alpha slice of the blend table (as every caller's
// is), the bytes can be computed instead of looked up: same results, many bytes per step. The
// whole table is compared first (row by row through the computed path itself), so any other
// table is looked up as before.
bool is_blend_slice(const uint8_t* table, int& alpha) {
  alpha = table[255 * 256];  // blend[a][255][0] is a
  uint8_t first[256], second[256], row[256];
  for (int d = 0; d < 256; ++d) second[d] = static_cast<uint8_t>(d);
  for (int s = 0; s < 256; ++s) {
    std::memset(first, s, sizeof first);
    arith_row(first, second, row, 256, alpha);
    row[s] = static_cast<uint8_t>(blend_entry(alpha, s, s));  // the one pair the shortcut takes
    if (std::memcmp(row, table + s * 256, 256) != 0) return false;
  }
  return true;
}

// Below this many bytes the table check would cost more than it saves.
constexpr int64_t kArithmeticFrom = 256 * 1024;
}  // namespace

void BufBlendLut(const uint8_t* first, const uint8_t* second, uint8_t* out, int32_t width_bytes,
                 int32_t rows, int32_t first_step, int32_t second_step, int32_t out_step,
                 const uint8_t* table) {
  if (!first || !second || !out || !table || width_bytes <= 0 || rows <= 0) return;
  int alpha = 0;
  const bool arith = int64_t(width_bytes) * rows >= kArithmeticFrom && is_blend_slice(table, alpha);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* a = first + int64_t(y) * first_step;
    const uint8_t* b = second + int64_t(y) * second_step;
    uint8_t* o = out + int64_t(y) * out_step;
    if (arith)
      arith_row(a, b, o, width_bytes, alpha);
    else
      lut_row(a, b, o, width_bytes, table);
  }
}
