// The changed parts of a window's picture between two presents: a few rectangles, merged where
// they touch, so that a present uploads what changed and little else.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat {

class DirtyRects {
 public:
  // More rectangles than this become their union: past a handful, one upload is cheaper.
  static constexpr size_t kMaxRects = 8;

  void Add(const RECT& r);
  void Clear() { m_rects.clear(); }
  bool Empty() const { return m_rects.empty(); }
  const std::vector<RECT>& Rects() const { return m_rects; }

 private:
  std::vector<RECT> m_rects;
};

// Copies the w x h block at (x, y) of src (rows of src_pitch bytes, 4 bytes a pixel) over the
// same block of dst (rows of dst_pitch), row by row, skipping the pixels that are already equal.
// Returns the smallest rectangle of dst that changed; empty (right <= left) when none did.
RECT copy_changed_pixels(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t x,
                         int32_t y, int32_t w, int32_t h);

}  // namespace plat
