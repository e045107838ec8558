// Changed rectangles on their way to the window: each goes to the scaled presenter's collection in
// display mode 1 and is copied into the window's picture otherwise; the scope object presents what
// it collected when it ends.
#pragma once
#include <cstdint>

#include "gfx/draw_rect.h"
#include "platform/types.h"

class CUBitBlt : public CDrawRect {
 public:
  CUBitBlt() = default;
  ~CUBitBlt() override;
  CUBitBlt(const CUBitBlt&) = delete;
  CUBitBlt& operator=(const CUBitBlt&) = delete;
};

// One changed rectangle toward the window: collected for the scaled presenter in display mode
// 1, otherwise copied from the present screen into the window's picture (target null: the
// window of the screens).
void PresentRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 HWND target);
// A rectangle (right and bottom exclusive) to the same place of the window of the screens.
inline void PresentRect(const RECT& r) {
  PresentRect(r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr);
}
