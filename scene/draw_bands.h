// The rows a recomposition is held to while the refresh redraws only what changed (see
// scene/idle_redraw.cpp): each step of the sprite drawing writes the rows of its rectangle that
// fall in a band and no other row. Every drawing step works row by row, so a row drawn alone
// comes out as it does in the whole picture.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

struct VirtualScreen;

// Rows [top, bottom), sorted and apart.
struct RowBand {
  int32_t top = 0, bottom = 0;
};

// null: the whole screen (the usual case).
extern const std::vector<RowBand>* g_pDrawBands;

class DrawBandScope {
 public:
  explicit DrawBandScope(const std::vector<RowBand>* bands) : m_saved(g_pDrawBands) { g_pDrawBands = bands; }
  ~DrawBandScope() { g_pDrawBands = m_saved; }
  DrawBandScope(const DrawBandScope&) = delete;
  DrawBandScope& operator=(const DrawBandScope&) = delete;

 private:
  const std::vector<RowBand>* m_saved;
};

// Runs draw(y', h', skip) once for each band that rows [y, y + h) meet, with the rows cut to the
// band; skip is the number of rows the cut left out at the top. Once, uncut, without bands.
template <class Draw>
void ForEachBand(int32_t y, int32_t h, Draw&& draw) {
  if (!g_pDrawBands) {
    draw(y, h, 0);
    return;
  }
  for (const RowBand& b : *g_pDrawBands) {
    const int64_t top = std::max<int64_t>(y, b.top), bottom = std::min<int64_t>(int64_t(y) + h, b.bottom);
    if (bottom > top) draw(int32_t(top), int32_t(bottom - top), int32_t(top - y));
  }
}

inline bool RowInBands(int64_t y) {
  if (!g_pDrawBands) return true;
  for (const RowBand& b : *g_pDrawBands)
    if (y >= b.top && y < b.bottom) return true;
  return false;
}

// VsFill and VsCopyScreen within the bands (the whole screen without bands).
void FillInBands(VirtualScreen* vs, uint32_t colour);
void CopyInBands(const VirtualScreen* src, VirtualScreen* dst);
