// Errors of the X display connection, when SDL's video runs on X11.
#pragma once

namespace plat::sdl {

// After SDL's video has started: on X11, an error the server reports for one request (a window
// that was destroyed meanwhile, say) is written as one line to standard error and the program
// goes on, where Xlib would end it. Losing the display still ends the program. Nothing on other
// drivers.
void install_x11_error_handlers();

}  // namespace plat::sdl
