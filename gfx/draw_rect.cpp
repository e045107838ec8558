#include "gfx/draw_rect.h"

#include <algorithm>
#include <climits>

#include "app/core/app_base.h"
#include "app/seams.h"
#include "gfx/virtual_screen.h"

namespace {
bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

bool UnionRect(RECT* out, const RECT& a, const RECT& b) {
  if (is_empty(a)) {
    *out = is_empty(b) ? RECT{} : b;
    return !is_empty(b);
  }
  if (is_empty(b)) {
    *out = a;
    return true;
  }
  *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
  return true;
}

void CDrawRect::Reset() {
  m_rcSrc = RECT{};
  m_rcDst = RECT{};
  m_bValid = 0;
}

void CDrawRect::Add(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  // Rectangle edges wrap as 32-bit values would; sizes from callers are screen-sized.
  auto edge = [](int32_t p, int32_t n) { return static_cast<int32_t>(uint32_t(p) + uint32_t(n)); };
  const RECT d{dx, dy, edge(dx, w), edge(dy, h)};
  const RECT s{sx, sy, edge(sx, w), edge(sy, h)};
  if (!m_bValid) {
    m_rcDst = d;
    m_rcSrc = s;
    m_bValid = 1;
    return;
  }
  UnionRect(&m_rcDst, m_rcDst, d);
  UnionRect(&m_rcSrc, m_rcSrc, s);
}

void CDrawRect::Take(RECT* src, RECT* dst) {
  if (src) *src = m_rcSrc;
  if (dst) *dst = m_rcDst;
  Reset();
}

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
  auto last = [](int32_t p, int32_t n) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t(p) + n - 1, INT32_MAX));
  };
  VsPresent(sx, sy, last(sx, w), last(sy, h), target, dx, dy);
}
