// One interactive backend for the whole test program, kept to the end: SDL unloads the X
// libraries when it quits, and the leak checker must still find them to name what they keep.
#pragma once
#include <string>

#include "platform/sdl/sdl_backend.h"

// Null, with SDL's reason, when SDL's video cannot start.
inline plat::sdl::SdlBackend* shared_sdl_backend(std::string* why) {
  static plat::sdl::SdlBackend* shared = nullptr;
  static std::string error;
  if (!shared) {
    auto* b = new plat::sdl::SdlBackend;
    if (b->Init(error)) shared = b;
    else delete b;
  }
  if (!shared) *why = error;
  return shared;
}
