// The dirty-rectangle accumulator, and its scope object that presents what was added when it
// ends.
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

class CUBitBlt : public CDrawRect {
 public:
  CUBitBlt() = default;
  ~CUBitBlt() override;
  CUBitBlt(const CUBitBlt&) = delete;
  CUBitBlt& operator=(const CUBitBlt&) = delete;
};

// The union of two rectangles; empty ones (right <= left or bottom <= top) take no part.
// False when both are empty (the result is then all zero).
bool UnionRect(RECT* out, const RECT& a, const RECT& b);

// One changed rectangle toward the window: collected for the scaled presenter in display mode
// 1, otherwise copied from the present screen into the window's picture (target null: the
// window of the screens).
void PresentRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 HWND target);
// A rectangle (right and bottom exclusive) to the same place of the window of the screens.
inline void PresentRect(const RECT& r) {
  PresentRect(r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr);
}
