// The device that shows an AVI in a child picture over a window (the stand-in for the
// multimedia control's "avivideo" device): opened on a file, placed over the window's client
// area, played (each frame at its time, scaled to the rectangle, with its sound at full volume),
// stopped (the frame stays) and closed (the child picture goes and the window paints again).
// Answers are 0 or an error code; ids are never 0.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace plat::audio {
class Mixer;
}

namespace plat::media {

constexpr uint32_t kAviErrBadDevice = 257;     // no such device
constexpr uint32_t kAviErrBadType = 266;       // the device type is not "avivideo"
constexpr uint32_t kAviErrFileNotFound = 275;  // missing, unreadable, or not a movie
constexpr uint32_t kAviErrNoPicture = 296;     // the file has no picture to show

// Opens `engine_path` over `parent` (the sound on `mixer`, silent without one); *id := the device.
uint32_t avi_open(HWND parent, const std::string& type, const std::string& engine_path, audio::Mixer* mixer,
                  uint32_t* id);
// Places the child picture at `client` (client points of the parent).
uint32_t avi_put(uint32_t id, const RECT& client);
uint32_t avi_play(uint32_t id);
uint32_t avi_stop(uint32_t id);
uint32_t avi_close(uint32_t id);
// How many devices are open (for tests).
size_t avi_open_count();

}  // namespace plat::media
