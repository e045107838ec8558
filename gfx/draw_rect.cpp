/*
 * Each drawn rectangle widens two running unions, destination and source, until Take hands both
 * out and starts afresh.
 */
#include "gfx/draw_rect.h"

#include <algorithm>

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
  // The first rectangle is stored as it is, even an empty one; a later union then drops it.
  if (!m_bValid) {
    m_rcDst = d;
    m_rcSrc = s;
    m_bValid = 1;
    return;
  }
  // Output and first input may be the same object, because UnionRect builds the result before
  // assigning it. (0,0,10,10) joined with (20,5,30,15) gives (0,0,30,15).
  UnionRect(&m_rcDst, m_rcDst, d);
  UnionRect(&m_rcSrc, m_rcSrc, s);
}

void CDrawRect::Take(RECT* src, RECT* dst) {
  if (src) *src = m_rcSrc;
  if (dst) *dst = m_rcDst;
  Reset();
}
