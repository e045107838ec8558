#include "gfx/draw_rect.h"

#include <algorithm>

void CDrawRect::Add(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (m_bEmpty) {
    m_rc = r;
    m_bEmpty = false;
    return;
  }
  m_rc.left = std::min(m_rc.left, r.left);
  m_rc.top = std::min(m_rc.top, r.top);
  m_rc.right = std::max(m_rc.right, r.right);
  m_rc.bottom = std::max(m_rc.bottom, r.bottom);
}
