// Helpers shared by the transition primitives' sources (not part of the scene's interface).
#pragma once
#include <cstdint>

#include "gfx/buffer.h"

namespace trans {

// Progress limited to 0..1; NaN counts as 0.
inline float clamp_progress(float x) { return x >= 0.0f ? (x <= 1.0f ? x : 1.0f) : 0.0f; }

// A 32-bit buffer with pixels to read or write.
inline bool usable32(const CBuffer* b) {
  return b && b->m_pcPix && b->m_wBytesPerPixel == 4 && b->Width() > 0 && b->Height() > 0;
}

inline int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
inline int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }

// trunc(v) as an integer, v first limited to +-2^30 so that no conversion overflows.
inline int32_t trunc_limited(double v) {
  if (!(v == v)) return 0;
  if (v > 1073741824.0) v = 1073741824.0;
  if (v < -1073741824.0) v = -1073741824.0;
  return static_cast<int32_t>(v);
}

// The rectangle (x, y, w, h) of `target` becomes `base`, then `over` is laid on it at opacity p
// with the arithmetic of FadeRect32 (the path its MMX rule picks for the width); in one pass
// when both pictures cover the rectangle.
void CopyThenFade(CBuffer* target, const CBuffer* base, const CBuffer* over, int32_t x, int32_t y,
                  int32_t w, int32_t h, int32_t p);

}  // namespace trans
