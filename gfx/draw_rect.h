// The dirty-rectangle accumulator: the union of what was drawn, on the destination and the
// source side.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDrawRect {
 public:
  virtual ~CDrawRect() = default;
  virtual void Reset();
  // (dx, dy, dx + w, dy + h) joins the destination, (sx, sy, sx + w, sy + h) the source.
  virtual void Add(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h);
  // Both rectangles out, then a reset.
  virtual void Take(RECT* src, RECT* dst);

  // Shorthands over the three operations: a rectangle at the same place on both sides.
  void Add(const RECT& r) { Add(r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top); }
  void Clear() { Reset(); }
  bool Empty() const { return m_bValid == 0; }
  RECT Get() const { return m_rcDst; }

  RECT m_rcSrc{};
  RECT m_rcDst{};
  int32_t m_bValid = 0;
};

// The union of two rectangles; empty ones (right <= left or bottom <= top) take no part.
// False when both are empty (the result is then all zero).
bool UnionRect(RECT* out, const RECT& a, const RECT& b);
