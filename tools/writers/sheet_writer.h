// Colour-coded sheets for the screens' pictures: every look of every cell a flat colour that
// tells the sheet, the cell and the look apart, framed by a one-pixel border, so that a probe of
// the picture tells which look of which button is drawn (and a source one pixel off shows the
// border). Everything outside the cells is transparent black.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/writers/image_writers.h"

// One cell and its looks: look k at (x + k * dx, y + k * dy).
struct SheetCell {
  int32_t x = 0, y = 0, w = 0, h = 0;
  int looks = 1;
  int32_t dx = 0, dy = 0;
};

struct SheetColour {
  uint8_t b = 0, g = 0, r = 0;
};
// Look `look` of cell `cell` on sheet `sheet`: R 250 - 16 * sheet, G 250 - 8 * cell,
// B 40 + 48 * look (sheets 0..15, cells 0..31, looks 0..15; from look 5 on the blue byte wraps
// and stays apart from the other looks').
SheetColour CellColour(int sheet, int cell, int look);
// The border around every look.
constexpr SheetColour kSheetBorder{255, 0, 255};

// The sheet's B,G,R,A pixels, rows top-down; the cells are numbered in the order given.
Bytes DrawSheet(int32_t w, int32_t h, int sheet, const std::vector<SheetCell>& cells);
