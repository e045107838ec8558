// The mosaic transition: square blocks of their average colour.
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
