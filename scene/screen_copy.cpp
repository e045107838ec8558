/*
 * Copies a rectangle between two screen-sized pixel buffers, counting its right and bottom edges
 * as part of it.
 */
#include "scene/screen_copy.h"

#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"

namespace {
void copy_inclusive(const RECT& r, const uint8_t* src, uint8_t* dst) {
  if (!src || !dst) return;
  CBuffer s, d;
  CBuffer::InitView(&s, kVsWidth, 32, kVsHeight, const_cast<uint8_t*>(src));
  CBuffer::InitView(&d, kVsWidth, 32, kVsHeight, dst);
  // Edges 0 and 1279 give a width of 1280; 64-bit arithmetic keeps extreme edges from overflowing.
  const int64_t w = int64_t(r.right) - r.left + 1, h = int64_t(r.bottom) - r.top + 1;
  if (w <= 0 || h <= 0) return;
  CopyRect32(&s, &d, r.left, r.top, int32_t(std::min<int64_t>(w, INT32_MAX)), int32_t(std::min<int64_t>(h, INT32_MAX)),
             r.left, r.top);
}
}  // namespace

void CopyScreenRect(const RECT* rect, const uint8_t* src, uint8_t* dst, const RECT& fallback) {
  copy_inclusive(rect ? *rect : fallback, src, dst);
}

// Takes the destination before the source, the reverse of CopyScreenRect.
void RestoreScreenRect(const RECT& rect, uint8_t* dst, const uint8_t* src) { copy_inclusive(rect, src, dst); }
