// Exact 2x and 4x box reductions (save thumbnails).
#include <algorithm>

#include "gfx/scale.h"

namespace {
// Both entry points run one template, which first cuts the output rectangle down to the positions
// whose pixel and whole source block exist, then averages each block with no further bounds tests.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Output positions [lo, hi) whose target pixel and whole source block lie inside both buffers.
void block_range(int64_t d, int64_t n, int64_t dsize, int64_t s, int64_t ssize, int64_t f,
                 int64_t& lo, int64_t& hi) {
  // Flooring before the negation rounds the start up: s = -3 with f = 2 gives 2, because block 1
  // would still begin at column -1.
  lo = std::max<int64_t>({0, -d, -floor_div(s, f)});
  // A partial block at the far edge is dropped: 101 source columns from 0 with f = 2 give 50
  // positions.
  hi = std::min<int64_t>({n, dsize - d, floor_div(ssize - s, f)});
}

template <int F, int Shift>
void shrink(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
            int32_t sx, int32_t sy) {
  if (!dst->m_pcPix || !src->m_pcPix || dst->m_wBytesPerPixel != 4 || src->m_wBytesPerPixel != 4) return;
  if (w <= 0 || h <= 0) return;
  int64_t x0, x1, y0, y1;
  block_range(dx, w, dst->Width(), sx, src->Width(), F, x0, x1);
  block_range(dy, h, dst->Height(), sy, src->Height(), F, y0, y1);
  const int64_t pitch = src->m_nPitch;  // a local: the pixel stores may alias the buffer's fields
  for (int64_t i = y0; i < y1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + x0), int32_t(dy + i));
    const uint8_t* s0 = src->m_pcPix + (sy + F * i) * pitch + (sx + F * x0) * 4;
    for (int64_t j = x0; j < x1; ++j, d += 4, s0 += F * 4) {
      uint32_t sum[3] = {0, 0, 0};
      for (int r = 0; r < F; ++r) {
        const uint8_t* s = s0 + int64_t(r) * pitch;
        for (int k = 0; k < F; ++k)
          for (int c = 0; c < 3; ++c) sum[c] += s[k * 4 + c];
      }
      // Shift must be log2(F * F). Sixteen samples of 255 sum to 4080, and 4080 >> 4 is 255, so
      // the mean fits a byte; fractions are cut off.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(sum[c] >> Shift);
    }
  }
}
}  // namespace

void BufShrink2(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy) {
  shrink<2, 2>(dst, dx, dy, w, h, src, sx, sy);
}

void BufShrink4(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy) {
  shrink<4, 4>(dst, dx, dy, w, h, src, sx, sy);
}
