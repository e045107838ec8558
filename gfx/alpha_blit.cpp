// Alpha blits: by the source alpha, by the source alpha scaled by an opacity, and over a
// separate background.
#include <algorithm>
#include <cstring>

#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

using pix::AlphaOut;
using pix::Formula;
using pix::Weight;

namespace {
// One run of n pixels blended in place by the source alpha (W); pair picks the two-pixel formula.
template <Weight W>
void blend_span(uint8_t* d, const uint8_t* s, int64_t n, bool pair, int32_t p) {
  if (pair)
    pix::blend_row<Formula::Pair, W, AlphaOut::Weight>(d, d, s, n, p);
  else
    pix::blend_row<Formula::Plain, W, AlphaOut::Weight>(d, d, s, n, p);
}

template <Weight W>
void blend_rows(CBuffer* dst, const CBuffer* src, const BlitRect& r, int32_t p) {
  const bool pair = UseMmxPath(dst, r.w);
  for (int32_t y = 0; y < r.h; ++y) blend_span<W>(dst->At(r.dx, r.dy + y), src->At(r.sx, r.sy + y), r.w, pair, p);
}

// Each destination row is blended from its two pieces of the wrapped source before the next
// row: one pass over the destination instead of one per piece.
template <Weight W>
void blend_wrapped_rows(CBuffer* dst, const CBuffer* src, int32_t sx, int32_t sy, int32_t p, CBuffer* copy) {
  const int32_t w = dst->Width(), h = dst->Height(), sh = src->Height();
  const int32_t left = std::min(w, src->Width() - sx), right = w - left;
  // Each piece takes the formula a blit of its own width would.
  const bool pair_left = UseMmxPath(dst, left), pair_right = UseMmxPath(dst, right);
  for (int32_t y = 0; y < h; ++y) {
    const int32_t ry = sy + y < sh ? sy + y : sy + y - sh;
    blend_span<W>(dst->At(0, y), src->At(sx, ry), left, pair_left, p);
    if (right > 0) blend_span<W>(dst->At(left, y), src->At(0, ry), right, pair_right, p);
    if (copy) std::memcpy(copy->At(0, y), dst->At(0, y), size_t(w) * 4);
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

bool BlendFadeWrapped32(CBuffer* dst, const CBuffer* src, int32_t sx, int32_t sy, int32_t opacity,
                        CBuffer* copy) {
  if (!dst || !src || !dst->m_pcPix || !src->m_pcPix || dst->m_wBytesPerPixel != 4 || src->m_wBytesPerPixel != 4)
    return false;
  if (copy && (!copy->m_pcPix || copy->m_wBytesPerPixel != 4 || copy->Width() != dst->Width() ||
               copy->Height() != dst->Height()))
    return false;
  if (dst->Width() <= 0 || dst->Height() <= 0 || src->Width() < dst->Width() || src->Height() < dst->Height())
    return false;
  if (sx < 0 || sy < 0 || sx >= src->Width() || sy >= src->Height()) return false;
  if (opacity >= 255) blend_wrapped_rows<Weight::SrcAlpha>(dst, src, sx, sy, 0, copy);
  else blend_wrapped_rows<Weight::SrcAlphaScaled>(dst, src, sx, sy, opacity < 0 ? 0 : opacity, copy);
  return true;
}
