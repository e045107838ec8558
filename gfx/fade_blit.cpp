// Constant-opacity blit: the cross-fade of a whole picture at one opacity.
#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"

using pix::AlphaOut;
using pix::Formula;
using pix::Weight;

void FadeRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy, int32_t opacity) {
  // Clamped because the kernels take the weight as a value from 0 to 255.
  const int32_t p = opacity < 0 ? 0 : opacity > 255 ? 255 : opacity;
  BlitRect r{dx, dy, w, h, sx, sy};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  // Chosen after clipping, from the width really drawn, and once for all rows.
  const bool pair = UseMmxPath(dst, r.w);
  for (int32_t y = 0; y < r.h; ++y) {
    uint8_t* d = dst->At(r.dx, r.dy + y);
    const uint8_t* s = src->At(r.sx, r.sy + y);
    // Full opacity does not quite reach the source: over a base byte of 0, a source byte of 255
    // gives 253 here and 254 on the plain path.
    if (pair)
      pix::blend_row<Formula::Pair, Weight::Constant, AlphaOut::KeepBase>(d, d, s, r.w, p);
    else
      pix::blend_row<Formula::Plain, Weight::Constant, AlphaOut::KeepBase>(d, d, s, r.w, p);
  }
}
