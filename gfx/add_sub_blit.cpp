// Saturating additive and subtractive blits, and the additive blit of a source blended over a
// background (light effects).
#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

using pix::AlphaOut;
using pix::Bytes;
using pix::Formula;
using pix::Weight;

namespace {
// Shared body of the additive and subtractive blits. ClipBlit may change the rectangle, so the
// path is chosen afterwards from the clipped width, once for the whole blit; all its rows then use
// the same byte rule.
template <bool Add>
void addsub(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
            int32_t sx, int32_t sy) {
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  const bool pair = UseMmxPath(dst, r.w);
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    if (pair)
      pix::addsub_row<Add, Bytes::AllFour>(d, s, r.w);
    else
      pix::addsub_row<Add, Bytes::ColourKeep>(d, s, r.w);
  }
}
}  // namespace

void BufAddBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy) {
  addsub<true>(dst, dx, dy, w, h, src, sx, sy);
}

void BufSubBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy) {
  addsub<false>(dst, dx, dy, w, h, src, sx, sy);
}

// Blends src over bg by the source alpha and adds the result to dst, leaving src and bg unwritten.
// The three rectangles are clipped together so that their pixels stay matched.
void AddBlendAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                   int32_t sx, int32_t sy, const CBuffer* bg, int32_t bx, int32_t by) {
  BlitRect r{dx, dy, w, h, sx, sy, bx, by};
  if (!ClipBlit(dst, src, bg, r)) return;
  const bool pair = UseMmxPath(dst, r.w);
  // The blended background goes through a short strip, then is added to the destination.
  constexpr int32_t kStrip = 256;
  // A fixed strip of 1024 bytes keeps the stack use the same for any width.
  alignas(16) uint8_t t[kStrip * 4];
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    const uint8_t* g = bg->At(r.bx, r.by + y);
    int32_t done = 0;
    if (pix::has_avx2())
      done = int32_t(pair ? pix::add_blend_row_avx2<Formula::Pair>(d, s, g, r.w)
                          : pix::add_blend_row_avx2<Formula::Plain>(d, s, g, r.w));
    // Takes up where the AVX2 row stopped, or at 0 without AVX2. A row of 600 pixels then goes in
    // strips of 256, 256 and 88.
    for (int32_t x = done; x < r.w; x += kStrip) {
      const int32_t n = r.w - x < kStrip ? r.w - x : kStrip;
      // The blend and the add must follow the same path as the AVX2 part, or the end of a row
      // could differ from its start.
      if (pair) {
        pix::blend_row<Formula::Pair, Weight::SrcAlpha, AlphaOut::Weight>(t, g + x * 4, s + x * 4, n, 0);
        pix::addsub_row<true, Bytes::AllFour>(d + x * 4, t, n);
      } else {
        pix::blend_row<Formula::Plain, Weight::SrcAlpha, AlphaOut::Weight>(t, g + x * 4, s + x * 4, n, 0);
        pix::addsub_row<true, Bytes::ColourFromSource>(d + x * 4, t, n);
      }
    }
  }
}
