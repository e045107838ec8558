// Tinted copies and tinted alpha blits (silhouettes and colour tints of sprites).
#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

using pix::AlphaOut;
using pix::Formula;
using pix::Weight;

namespace {
// The tint colour as one B,G,R pixel repeated four times (its alpha byte is never used).
struct TintPixels {
  alignas(16) uint8_t px[16];
  explicit TintPixels(uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
      px[i * 4 + 0] = static_cast<uint8_t>(colour >> 16);
      px[i * 4 + 1] = static_cast<uint8_t>(colour >> 8);
      px[i * 4 + 2] = static_cast<uint8_t>(colour);
      px[i * 4 + 3] = 0;
    }
  }
};

// The strength is read as an unsigned byte (the top byte of the packed tint): 255 is the full tint.
int32_t strength(int32_t k) { return k < 0 ? 0 : k > 255 ? 255 : k; }

void tint_row(uint8_t* out, const uint8_t* s, const TintPixels& t, int32_t n, int32_t k) {
  pix::blend_row<Formula::Plain, Weight::Constant, AlphaOut::KeepBase, true>(out, s, t.px, n, k);
}
}  // namespace

void BufTintCopy(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                 int32_t sx, int32_t sy, uint32_t colour, int32_t k) {
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  const TintPixels t(colour);
  for (int32_t y = 0; y < r.h; ++y) tint_row(dst->At(r.dx, r.dy + y), src->At(r.sx, r.sy + y), t, r.w, strength(k));
}

void BufTintAlphaBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                      const CBuffer* src, int32_t sx, int32_t sy, uint32_t colour, int32_t k) {
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  const TintPixels t(colour);
  constexpr int32_t kStrip = 256;
  alignas(16) uint8_t v[kStrip * 4];
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    const int32_t done = pix::has_avx2() ? int32_t(pix::tint_alpha_row_avx2(d, s, t.px, r.w, strength(k))) : 0;
    for (int32_t x = done; x < r.w; x += kStrip) {
      const int32_t n = r.w - x < kStrip ? r.w - x : kStrip;
      tint_row(v, s + x * 4, t, n, strength(k));  // keeps the source alpha for the blend
      pix::blend_row<Formula::Plain, Weight::SrcAlpha, AlphaOut::Weight>(d + x * 4, d + x * 4, v, n, 0);
    }
  }
}

void BufTintSelect(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                   const CBuffer* src, int32_t sx, int32_t sy, uint32_t packed_tint, int flag) {
  const uint32_t colour = packed_tint & 0x00FFFFFFu;
  const int32_t k = static_cast<int32_t>(packed_tint >> 24);
  if (flag)
    BufTintAlphaBlit(dst, dx, dy, w, h, src, sx, sy, colour, k);
  else
    BufTintCopy(dst, dx, dy, w, h, src, sx, sy, colour, k);
}

void BufTintBlit(const CBuffer* src, CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 int32_t sx, int32_t sy, uint32_t packed_tint, int flag) {
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  BufTintSelect(dst, r.dx, r.dy, r.w, r.h, src, r.sx, r.sy, packed_tint, flag);
}
