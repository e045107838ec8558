// The system box of the interactive backend: a small window of its own, centred on the game
// window (on the desktop when there is none), its text drawn with the menu's face, with the
// buttons of the box type. SDL's own box stands in where ours cannot be made.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace plat::sdl {

class MenuFont;

// The button taken (IDOK, IDCANCEL, IDYES, IDNO), or 0 when no box can be shown (no display, or
// a driver that shows nothing). repaint redraws the game's windows: whatever the desktop asks for
// while the box is up, and what the box covered once it is gone.
int show_message_box(SDL_Window* owner, MenuFont* font, const std::string& text_utf8,
                     const std::string& caption_utf8, uint32_t type, const std::function<void()>& repaint);

}  // namespace plat::sdl
