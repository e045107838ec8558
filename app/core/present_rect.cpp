/*
 * Routes a changed rectangle by display mode: mode 1 adds it to the application's collection, the
 * other modes hand it to VsPresent at once. The scope object sends what it collected the same way
 * when it is destroyed.
 */
#include "app/core/present_rect.h"

#include <algorithm>
#include <climits>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "gfx/virtual_screen.h"

CUBitBlt::~CUBitBlt() {
  if (m_bValid)
    PresentRect(m_rcDst.left, m_rcDst.top, m_rcSrc.left, m_rcSrc.top,
                static_cast<int32_t>(uint32_t(m_rcDst.right) - uint32_t(m_rcDst.left)),
                static_cast<int32_t>(uint32_t(m_rcDst.bottom) - uint32_t(m_rcDst.top)), nullptr);
  Reset();
}

void PresentRect(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h,
                 HWND target) {
  if (g_nScreenMode == 1) {
    if (g_App.m_pDrawRect) g_App.m_pDrawRect->Add(dx, dy, sx, sy, w, h);
    return;
  }
  // The window's picture is the logical screen in modes 0 and 2 alike: the platform places it.
  if (w <= 0 || h <= 0) return;
  // The ends passed on are inclusive: 10 pixels from 5 end at 14. The 64-bit sum is capped at
  // INT32_MAX instead of overflowing.
  auto last = [](int32_t p, int32_t n) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t(p) + n - 1, INT32_MAX));
  };
  VsPresent(sx, sy, last(sx, w), last(sy, h), target, dx, dy);
}
