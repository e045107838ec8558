/*
 * Paints each look of each cell as a bordered rectangle in a zeroed pixel buffer, with later ones
 * overwriting earlier ones where they overlap.
 */
#include "tools/writers/sheet_writer.h"

SheetColour CellColour(int sheet, int cell, int look) {
  // Look 5 gives 40 + 240 = 280, stored as 24. Green stays at 2 or more through cell 31, so no
  // fill matches the border.
  return SheetColour{uint8_t(40 + 48 * look), uint8_t(250 - 8 * cell), uint8_t(250 - 16 * sheet)};
}

Bytes DrawSheet(int32_t w, int32_t h, int sheet, const std::vector<SheetCell>& cells) {
  Bytes px(size_t(w) * size_t(h) * 4, 0);
  auto put = [&](int64_t x, int64_t y, SheetColour c) {
    // Clips cells that reach outside the sheet.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = 255;
  };
  for (size_t n = 0; n < cells.size(); ++n) {
    const SheetCell& c = cells[n];
    for (int k = 0; k < c.looks; ++k) {
      const SheetColour fill = CellColour(sheet, int(n), k);
      const int64_t x0 = int64_t(c.x) + int64_t(k) * c.dx, y0 = int64_t(c.y) + int64_t(k) * c.dy;
      for (int64_t y = 0; y < c.h; ++y)
        for (int64_t x = 0; x < c.w; ++x) {
          const bool edge = x == 0 || y == 0 || x == c.w - 1 || y == c.h - 1;
          put(x0 + x, y0 + y, edge ? kSheetBorder : fill);
        }
    }
  }
  return px;
}
