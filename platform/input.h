// Polled keyboard and mouse state, by position: keys are named by the DirectInput scan codes the
// engine uses (0x1C Return, 0x39 Space, 0xC8 Up, ...). Everything reads up while the window lacks
// the input focus.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace plat {

bool key_down(int dik);
// 0 left, 1 right, 2 middle.
bool mouse_button_down(int button);
// Whether any key or mouse button is held (a press not yet read counts); consumes nothing.
bool any_input_down();

}  // namespace plat
