/*
 * Writes one tab-separated line per call to a stream that the first call opens, emptying the file,
 * and that stays open afterwards.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/presenter.h"

namespace plat::sdl {

void log_present(const char* path, size_t rects, uint64_t pixels) {
  static FILE* log = [] {
    const char* name = std::getenv("QOR_PRESENT_LOG");
    return name && *name ? std::fopen(name, "w") : nullptr;
  }();
  if (!log) return;
  std::fprintf(log, "%u\t%s\t%zu\t%llu\n", SDL_GetTicks(), path, rects, static_cast<unsigned long long>(pixels));
  std::fflush(log);
}

}  // namespace plat::sdl
