// Errors of the X display connection, when SDL's video runs on X11.
#pragma once

namespace plat::sdl {

// After SDL's video has started: on X11, an error the server reports for one request (a window
// that was destroyed meanwhile, say) is written as one line to standard error and the program
// goes on, where Xlib would end it. Losing the display still ends the program (status 1), after
// the display-lost hook has written the saved files. Nothing on other drivers.
void install_x11_error_handlers();
// True once the connection to the X display is lost: nothing may be drawn or shown any more.
bool x11_display_lost();

}  // namespace plat::sdl
