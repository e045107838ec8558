// The save and load screen's pictures for the tests, drawn as colour-coded sheets: the background
// (one cell), the chip sheet (slot row, ten tabs, return, badge) and the confirmation (dialog,
// Yes, No), each sheet numbered apart.
#pragma once
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"
#include "tools/writers/sheet_writer.h"

namespace save_sheets {

constexpr int kBackSheet = 9, kChipSheet = 10, kYesNoSheet = 11;

inline Bytes Background(int sheet = kBackSheet) {
  Bytes px = DrawSheet(1280, 720, sheet, {{0, 0, 1280, 720}});
  return WriteBmp24(1280, 720, px, true);
}
inline Bytes Chips(int sheet = kChipSheet) {
  std::vector<SheetCell> cells = {{0, 0, 560, 56, 3, 0, 56}};
  for (int i = 0; i < 10; ++i) cells.push_back({48 * i, 168, 48, 48, 3, 0, 48});
  cells.push_back({480, 168, 128, 48, 3, 0, 48});
  cells.push_back({608, 168, 72, 32});
  return WriteAbm32(680, 312, DrawSheet(680, 312, sheet, cells));
}
inline Bytes YesNo(int sheet = kYesNoSheet) {
  return WriteAbm32(1016, 552, DrawSheet(1016, 552, sheet, {{0, 0, 1016, 408}, {0, 408, 104, 48, 3, 0, 48},
                                                             {104, 408, 80, 48, 3, 0, 48}}));
}
// The badge's colour (cell 12 of the chip sheet).
inline SheetColour BadgeColour() { return CellColour(kChipSheet, 12, 0); }

}  // namespace save_sheets
