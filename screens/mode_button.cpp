/*
 * Finds which row of a button table holds the mouse and copies that button's chosen look to its
 * place on the screen, with LookOrigin giving the sheet corner DrawButtonLook reads from.
 */
#include "screens/mode_button.h"

#include "gfx/blit.h"
#include "gfx/buffer.h"

int32_t HitTest(const ModeButton* rows, int32_t count, int32_t x, int32_t y) {
  for (int32_t i = 0; i < count; ++i) {
    const ModeButton& r = rows[i];
    // A row 104 wide at x 524 is hit from 524 to 628 inclusive; the 64-bit sums cannot overflow.
    if (int64_t(r.x) <= x && x <= int64_t(r.x) + r.width && int64_t(r.y) <= y && y <= int64_t(r.y) + r.height)
      return i;
  }
  return kNoButton;
}

POINT ButtonCentre(const ModeButton& row) {
  return POINT{static_cast<int32_t>(int64_t(row.x) + row.width / 2),
               static_cast<int32_t>(int64_t(row.y) + row.height / 2)};
}

POINT LookOrigin(const ModeButton& row, Look look) {
  switch (look) {
    case Look::kHover: return POINT{row.hover_x, row.hover_y};
    case Look::kPressed: return POINT{row.pressed_x, row.pressed_y};
    case Look::kFourth: return POINT{row.fourth_x, row.fourth_y};
    case Look::kNormal: break;
  }
  return POINT{row.normal_x, row.normal_y};
}

void DrawButtonLook(CBuffer* dst, const CBuffer* background, const CBuffer* sheet, const ModeButton& row, Look look) {
  // Without a background the look is blended over what dst already holds.
  if (background) CopyRect32(background, dst, row.x, row.y, row.width, row.height, row.x, row.y);
  const POINT o = LookOrigin(row, look);
  BlendRect32(dst, row.x, row.y, row.width, row.height, sheet, o.x, o.y);
}
