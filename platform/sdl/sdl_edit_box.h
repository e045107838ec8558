// The edit boxes drawn over a window's picture: white with black bold text, the selection
// highlighted, the IME's composition underlined at the caret, and a blinking caret while the box
// has the focus.
#pragma once
#include <SDL.h>

#include "platform/edit_box.h"
#include "platform/sdl/menu_font.h"

namespace plat::sdl {

// `top` is where the client area starts in the window (below the menu strip in a window).
void DrawEditBox(SDL_Renderer* renderer, MenuFont* font, const EditBox& box, int top);

}  // namespace plat::sdl
