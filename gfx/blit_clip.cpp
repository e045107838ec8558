/*
 * Cuts a blit request to the area inside the destination and whichever of source and background
 * are given, one axis at a time, and rewrites r only when both axes leave something to draw.
 */
#include "gfx/blit.h"

namespace {
bool usable(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

// One axis: start positions in the destination and each read buffer, their sizes, the length.
bool clip_axis(int64_t& d, int64_t& s, int64_t& g, int64_t& n, int64_t dsize, int64_t ssize,
               int64_t gsize, bool has_s, bool has_g) {
  // A negative start is raised to zero and the other starts move with it: d = -3, s = 0, n = 10
  // becomes d = 0, s = 3, n = 7. The later steps only raise starts, so none turns negative again.
  if (d < 0) { s -= d; g -= d; n += d; d = 0; }
  if (has_s && s < 0) { d -= s; g -= s; n += s; s = 0; }
  if (has_g && g < 0) { d -= g; s -= g; n += g; g = 0; }
  if (n > dsize - d) n = dsize - d;
  if (has_s && n > ssize - s) n = ssize - s;
  if (has_g && n > gsize - g) n = gsize - g;
  return n > 0;
}
}  // namespace

bool ClipBlit(const CBuffer* dst, const CBuffer* src, const CBuffer* bg, BlitRect& r) {
  if (!usable(dst) || (src && !usable(src)) || (bg && !usable(bg))) return false;
  if (r.w < 0 || r.h < 0) return false;
  int64_t dx = r.dx, dy = r.dy, w = r.w, h = r.h, sx = r.sx, sy = r.sy, bx = r.bx, by = r.by;
  const bool hs = src != nullptr, hb = bg != nullptr;
  if (!clip_axis(dx, sx, bx, w, dst->Width(), hs ? src->Width() : 0, hb ? bg->Width() : 0, hs, hb))
    return false;
  if (!clip_axis(dy, sy, by, h, dst->Height(), hs ? src->Height() : 0, hb ? bg->Height() : 0, hs, hb))
    return false;
  r = BlitRect{int32_t(dx), int32_t(dy), int32_t(w), int32_t(h), int32_t(sx), int32_t(sy),
               int32_t(bx), int32_t(by)};
  return true;
}
