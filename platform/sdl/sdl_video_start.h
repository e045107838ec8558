// Starts SDL's video on a driver that shows a window to someone.
#pragma once
#include <string>

namespace plat::sdl {

// With SDL_VIDEODRIVER set, that driver (tests ask for "dummy"); otherwise each of SDL's drivers
// in its own order, leaving out the ones that show nothing, which SDL would otherwise fall back to
// where there is no display. False with every driver's reason.
bool start_video(std::string& error);

// True when the running driver shows nothing (a box there can never be answered).
bool video_is_invisible();

}  // namespace plat::sdl
