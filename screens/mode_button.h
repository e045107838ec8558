// One row of a modal screen's button table, the hover test over a table and the drawing of a
// button's look from the screen's chip sheet.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CBuffer;

struct ModeButton {
  int32_t x, y, width, height;  // on the 1280 x 720 screen
  int32_t normal_x, normal_y;   // the looks' top-left corners in the chip sheet
  int32_t hover_x, hover_y;
  int32_t pressed_x, pressed_y;  // also a selected radio button and a toggle that is on
  int32_t fourth_x, fourth_y;    // a toggle on and hovered; a slider's track length and 0
  int32_t value;                 // run-time state (enabled, on, knob offset); 0 in the tables
  int32_t flag;                  // sliders: 1 when the value grows from right to left
};
static_assert(sizeof(ModeButton) == 56, "a button row is fourteen 32-bit values");

// The hover index of no button.
constexpr int32_t kNoButton = 255;

enum class Look { kNormal, kHover, kPressed, kFourth };

// The first of `count` rows whose rectangle holds the point, both edges included; kNoButton when
// none does.
int32_t HitTest(const ModeButton* rows, int32_t count, int32_t x, int32_t y);
// A row's centre, the halves truncated toward zero: where the arrow keys put the cursor.
POINT ButtonCentre(const ModeButton& row);
// The look's corner in the chip sheet.
POINT LookOrigin(const ModeButton& row, Look look);
// The button's rectangle restored from the background, then the look blended over it from the
// sheet.
void DrawButtonLook(CBuffer* dst, const CBuffer* background, const CBuffer* sheet, const ModeButton& row, Look look);
