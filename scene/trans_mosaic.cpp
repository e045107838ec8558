// The mosaic transition: square blocks of their average colour.
//
// A band of n rows is added into 16-bit column sums (at most 40 rows of 255 stay below 2^16), the
// blocks' sums are taken from those, divided by a multiply, and the band's rows get the colours.
#include "scene/trans_mosaic.h"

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
using trans::Divider;
using trans::min32;
using trans::usable32;
using trans::add_row16;
using trans::pack_bgr;
using trans::store_keep_alpha;

namespace {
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

// The frame's scratch, reused from frame to frame (one source row wide).
struct MosaicScratch {
  std::vector<uint16_t> cols;
  std::vector<uint32_t> pattern;
};

// The band's pattern from its column sums: every block's sums over its columns, divided by the
// block's pixel count. Sums stay below 40 * 40 * 255 < 2^20 and counts below 2^12, where the
// Divider is exact.
void band_pattern(const uint16_t* cols, uint32_t* pattern, int32_t w, int32_t n, int32_t bh) {
  const Divider whole(uint32_t(n) * uint32_t(bh));
  for (int32_t b0 = 0; b0 < w; b0 += n) {
    const int32_t end = min32(w, b0 + n);
    uint32_t sb = 0, sg = 0, sr = 0;
    for (int32_t i = b0; i < end; ++i) {
      sb += cols[size_t(i) * 4];
      sg += cols[size_t(i) * 4 + 1];
      sr += cols[size_t(i) * 4 + 2];
    }
    // Edge blocks are cut by the picture and averaged over what is left of them.
    const Divider div = end - b0 == n ? whole : Divider(uint32_t(end - b0) * uint32_t(bh));
    std::fill(pattern + b0, pattern + end, pack_bgr(div(sb), div(sg), div(sr)));
  }
}

void mosaic_sse2(CBuffer* target, const CBuffer* source, int32_t w, int32_t h, int32_t n, MosaicScratch& s) {
  uint16_t* cols = s.cols.data();
  for (int32_t by = 0; by < h; by += n) {
    const int32_t bh = min32(n, h - by);
    std::fill(s.cols.begin(), s.cols.end(), uint16_t(0));
    for (int32_t y = by; y < by + bh; ++y) add_row16(cols, source->At(0, y), w);
    band_pattern(cols, s.pattern.data(), w, n, bh);
    for (int32_t y = by; y < by + bh; ++y) merge_row(target->At(0, y), s.pattern.data(), w);
  }
}

#if defined(__SSE2__)
#define QOR_AVX2 __attribute__((target("avx2")))

// cols := (or +=, unless Fresh) the bytes of K rows of w pixels, four pixels to a register.
template <int K, bool Fresh>
QOR_AVX2 void add_rows_avx2(uint16_t* cols, const uint8_t* const* rows, int32_t w) {
  const uint8_t* r[K];
  for (int k = 0; k < K; ++k) r[k] = rows[k];
  int32_t i = 0;
  for (; i + 4 <= w; i += 4) {
    __m256i* c = reinterpret_cast<__m256i*>(cols + 4 * size_t(i));
    __m256i v = Fresh ? _mm256_setzero_si256() : _mm256_loadu_si256(c);
    for (int k = 0; k < K; ++k)
      v = _mm256_add_epi16(v, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r[k] + 4 * size_t(i)))));
    _mm256_storeu_si256(c, v);
  }
  for (size_t b = 4 * size_t(i); b < 4 * size_t(w); ++b) {
    uint32_t v = Fresh ? 0u : cols[b];
    for (int k = 0; k < K; ++k) v += r[k][b];
    cols[b] = uint16_t(v);
  }
}

// The band's column sums, four rows a pass so that the sums are read and written a quarter as often.
QOR_AVX2 void band_sums_avx2(uint16_t* cols, const CBuffer* source, int32_t by, int32_t bh, int32_t w) {
  const uint8_t* rows[4];
  int32_t y = by;
  const int32_t end = by + bh;
  bool fresh = true;
  while (y < end) {
    const int32_t k = min32(4, end - y);
    for (int32_t j = 0; j < k; ++j) rows[j] = source->At(0, y + j);
    switch (k * 2 + (fresh ? 1 : 0)) {
      case 9: add_rows_avx2<4, true>(cols, rows, w); break;
      case 8: add_rows_avx2<4, false>(cols, rows, w); break;
      case 7: add_rows_avx2<3, true>(cols, rows, w); break;
      case 6: add_rows_avx2<3, false>(cols, rows, w); break;
      case 5: add_rows_avx2<2, true>(cols, rows, w); break;
      case 4: add_rows_avx2<2, false>(cols, rows, w); break;
      case 3: add_rows_avx2<1, true>(cols, rows, w); break;
      default: add_rows_avx2<1, false>(cols, rows, w); break;
    }
    fresh = false;
    y += k;
  }
}

// band_pattern with each block's column sums widened and added two columns a register.
QOR_AVX2 void band_pattern_avx2(const uint16_t* cols, uint32_t* pattern, int32_t w, int32_t n, int32_t bh) {
  const Divider whole(uint32_t(n) * uint32_t(bh));
  for (int32_t b0 = 0; b0 < w; b0 += n) {
    const int32_t end = min32(w, b0 + n);
    __m256i acc = _mm256_setzero_si256();
    int32_t i = b0;
    for (; i + 2 <= end; i += 2)
      acc = _mm256_add_epi32(acc, _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cols + 4 * size_t(i)))));
    __m128i t = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    if (i < end)
      t = _mm_add_epi32(t, _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cols + 4 * size_t(i)))));
    const Divider div = end - b0 == n ? whole : Divider(uint32_t(end - b0) * uint32_t(bh));
    const uint32_t colour = pack_bgr(div(uint32_t(_mm_cvtsi128_si32(t))), div(uint32_t(_mm_extract_epi32(t, 1))),
                                     div(uint32_t(_mm_extract_epi32(t, 2))));
    std::fill(pattern + b0, pattern + end, colour);
  }
}

// d := the pattern's colour bytes with d's own alpha, eight pixels a round.
QOR_AVX2 void merge_row_avx2(uint8_t* d, const uint32_t* pat, int32_t n) {
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * size_t(i));
    const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pat + i));
    _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(dp), keep), pv));
  }
  merge_row(d + 4 * size_t(i), pat + i, n - i);
}

QOR_AVX2 void mosaic_avx2(CBuffer* target, const CBuffer* source, int32_t w, int32_t h, int32_t n, MosaicScratch& s) {
  uint16_t* cols = s.cols.data();
  for (int32_t by = 0; by < h; by += n) {
    const int32_t bh = min32(n, h - by);
    band_sums_avx2(cols, source, by, bh, w);
    band_pattern_avx2(cols, s.pattern.data(), w, n, bh);
    for (int32_t y = by; y < by + bh; ++y) merge_row_avx2(target->At(0, y), s.pattern.data(), w);
  }
}
#undef QOR_AVX2
#endif
}  // namespace

namespace trans {

void MosaicOn(CBuffer* target, const CBuffer* source, float x, MosaicPath path) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t n = static_cast<int32_t>(clamp_progress(x) * 32.0f + 8.0f);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  thread_local MosaicScratch scratch;
  scratch.cols.resize(size_t(w) * 4);
  scratch.pattern.resize(size_t(w));
#if defined(__SSE2__)
  if (path == MosaicPath::Best && pix::has_avx2()) {
    mosaic_avx2(target, source, w, h, n, scratch);
    return;
  }
#endif
  (void)path;
  mosaic_sse2(target, source, w, h, n, scratch);
}

}  // namespace trans

void TransMosaic(CBuffer* target, const CBuffer* source, float x) {
  trans::MosaicOn(target, source, x, trans::MosaicPath::Best);
}
