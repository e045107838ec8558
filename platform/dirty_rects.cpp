#include "platform/dirty_rects.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Overlapping or sharing an edge: one rectangle covers both with nothing added between them.
bool touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT unite(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The first and one past the last pixel of a row that differ; first == end when none does.
void changed_span(const uint8_t* a, const uint8_t* b, int32_t w, int32_t* first, int32_t* end) {
  int32_t lo = 0, hi = w;
  while (lo < hi && std::memcmp(a + size_t(lo) * 4, b + size_t(lo) * 4, 4) == 0) ++lo;
  while (hi > lo && std::memcmp(a + size_t(hi - 1) * 4, b + size_t(hi - 1) * 4, 4) == 0) --hi;
  *first = lo;
  *end = hi;
}

}  // namespace

void DirtyRects::Add(const RECT& in) {
  if (empty(in)) return;
  RECT r = in;
  // Whatever r touches joins it, and the grown r may touch more.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < m_rects.size(); ++i) {
      if (!touch(m_rects[i], r)) continue;
      r = unite(r, m_rects[i]);
      m_rects.erase(m_rects.begin() + static_cast<long>(i));
      merged = true;
      break;
    }
  }
  m_rects.push_back(r);
  if (m_rects.size() > kMaxRects) {
    RECT all = m_rects[0];
    for (const RECT& q : m_rects) all = unite(all, q);
    m_rects.assign(1, all);
  }
}

RECT copy_changed_pixels(uint8_t* dst, int32_t dst_pitch, const uint8_t* src, int32_t src_pitch, int32_t x,
                         int32_t y, int32_t w, int32_t h) {
  RECT out{};
  const size_t row = size_t(w) * 4;
  for (int32_t j = 0; j < h; ++j) {
    uint8_t* d = dst + size_t(y + j) * size_t(dst_pitch) + size_t(x) * 4;
    const uint8_t* s = src + size_t(j) * size_t(src_pitch);
    if (std::memcmp(d, s, row) == 0) continue;
    int32_t first = 0, end = 0;
    changed_span(d, s, w, &first, &end);
    std::memcpy(d + size_t(first) * 4, s + size_t(first) * 4, size_t(end - first) * 4);
    const RECT r{x + first, y + j, x + end, y + j + 1};
    out = empty(out) ? r : unite(out, r);
  }
  return out;
}

}  // namespace plat
