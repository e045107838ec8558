// The hover test over a screen's button rows and the point the arrow keys put the cursor on.
#include <gtest/gtest.h>

#include "screens/mode_button.h"

namespace {

ModeButton Row(int32_t x, int32_t y, int32_t w, int32_t h) { return ModeButton{x, y, w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; }

TEST(ModeButtons, TheFirstRowHoldingThePointWinsWithBothEdgesIncluded) {
  // Row 1 overlaps row 0 on its right; row 2 lies apart.
  const ModeButton rows[] = {Row(100, 100, 50, 20), Row(140, 110, 50, 20), Row(400, 300, 1, 1)};
  struct Case {
    int32_t x, y, hover;
  } cases[] = {
      {100, 100, 0}, {150, 120, 0},  // the top-left and the bottom-right corner
      {99, 110, 255}, {120, 99, 255}, {120, 121, 255},
      {145, 115, 0},                  // the overlap: the earlier row
      {151, 125, 1}, {190, 130, 1}, {191, 130, 255},
      {400, 300, 2}, {401, 301, 2}, {402, 301, 255},
      {-5, -5, 255},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTest(rows, 3, c.x, c.y), c.hover) << c.x << "," << c.y;
  EXPECT_EQ(HitTest(rows, 0, 120, 110), kNoButton);
}

TEST(ModeButtons, TheCentreTruncatesTheHalves) {
  EXPECT_EQ(ButtonCentre(Row(524, 386, 104, 48)).x, 576);
  EXPECT_EQ(ButtonCentre(Row(524, 386, 104, 48)).y, 410);
  EXPECT_EQ(ButtonCentre(Row(10, 20, 5, 7)).x, 12);
  EXPECT_EQ(ButtonCentre(Row(10, 20, 5, 7)).y, 23);
}

}  // namespace
