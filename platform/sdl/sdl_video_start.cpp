/*
 * Starts SDL's video either on the one driver that the hint names, with no second try, or on the
 * first driver in SDL's list that starts and is not an invisible one.
 */
#include "platform/sdl/sdl_video_start.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace plat::sdl {
namespace {

// Null, which SDL reports as the current driver before video has started, does not count as
// invisible.
bool invisible(const char* driver) {
  if (!driver) return false;
  for (const char* none : {"offscreen", "dummy", "evdev"})
    if (std::strcmp(driver, none) == 0) return true;
  return false;
}

}  // namespace

bool start_video(std::string& error) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (asked && *asked) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    error = std::string(asked) + ": " + SDL_GetError();
    return false;
  }
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return false;
  }
  error.clear();
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || invisible(name)) continue;
    // Pins SDL to this one driver for the next call; after a success the hint stays set.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, name);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error += (error.empty() ? "" : "; ") + std::string(SDL_GetError());
  }
  // No driver started: the last name tried must not pass for a requested driver in a later call.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
  if (error.empty()) error = "SDL has no video driver that shows a window";
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  if (!(x && *x) && !(w && *w)) error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): " + error;
  SDL_Quit();
  return false;
}

bool video_is_invisible() { return invisible(SDL_GetCurrentVideoDriver()); }

}  // namespace plat::sdl
