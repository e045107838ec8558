// Alpha blits: by the source alpha, by the source alpha scaled by an opacity, and over a
// separate background.
#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

using pix::AlphaOut;
using pix::Formula;
using pix::Weight;

namespace {
template <Weight W>
void blend_rows(CBuffer* dst, const CBuffer* src, const BlitRect& r, int32_t p) {
  const bool pair = UseMmxPath(dst, r.w);
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    if (pair)
      pix::blend_row<Formula::Pair, W, AlphaOut::Weight>(d, d, s, r.w, p);
    else
      pix::blend_row<Formula::Plain, W, AlphaOut::Weight>(d, d, s, r.w, p);
  }
}
}  // namespace

void BlendRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                 int32_t sx, int32_t sy) {
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  blend_rows<Weight::SrcAlpha>(dst, src, r, 0);
}

void BlendFadeRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                     const CBuffer* src, int32_t sx, int32_t sy, int32_t opacity) {
  if (opacity >= 255) return BlendRect32(dst, dx, dy, w, h, src, sx, sy);
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  blend_rows<Weight::SrcAlphaScaled>(dst, src, r, opacity < 0 ? 0 : opacity);
}

void BlendBufferAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                      const CBuffer* src, int32_t sx, int32_t sy, const CBuffer* bg, int32_t bx,
                      int32_t by) {
  BlitRect r{dx, dy, w, h, sx, sy, bx, by};
  if (!ClipBlit(dst, src, bg, r)) return;
  const bool pair = UseMmxPath(dst, r.w);
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    const uint8_t* g = bg->At(r.bx, r.by + y);
    if (pair)
      pix::blend_row<Formula::Pair, Weight::SrcAlpha, AlphaOut::Weight>(d, g, s, r.w, 0);
    else
      pix::blend_row<Formula::Plain, Weight::SrcAlpha, AlphaOut::Weight>(d, g, s, r.w, 0);
  }
}
