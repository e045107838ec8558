/*
 * Fills or copies a whole screen, held to the rows of g_pDrawBands when bands are set.
 */
#include "scene/draw_bands.h"

#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"

const std::vector<RowBand>* g_pDrawBands = nullptr;

void FillInBands(VirtualScreen* vs, uint32_t colour) {
  if (!g_pDrawBands) {
    VsFill(vs, colour);
    return;
  }
  // The banded fill writes through a 32-bit view, so screens of another depth are left untouched.
  if (!vs || vs->m_Header.biBitCount != 32) return;
  CBuffer v;
  VsView(vs, &v);
  ForEachBand(0, kVsHeight, [&](int32_t y, int32_t h, int32_t) { BufFillRect(&v, 0, y, kVsWidth, h, colour); });
}

void CopyInBands(const VirtualScreen* src, VirtualScreen* dst) {
  ForEachBand(0, kVsHeight, [&](int32_t y, int32_t h, int32_t) {
    // The corners are inclusive: a band [10, 20) copies rows 10 to 19.
    VsCopyRect(0, y, kVsWidth - 1, y + h - 1, 0, y, src, dst);
  });
}
