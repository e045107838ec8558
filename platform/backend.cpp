/*
 * Keeps the installed services in one global struct and passes their clock to set_clock, so
 * uninstalling brings back the real clock.
 */
#include "platform/backend.h"

#include "platform/clock.h"

namespace plat {
namespace {
Backend g_backend;
}

void install_backend(const Backend& b) {
  g_backend = b;
  set_clock(b.clock);
}

void uninstall_backend(const IVideo* video) {
  if (g_backend.video == video) install_backend(Backend{});
}

const Backend& backend() { return g_backend; }

}  // namespace plat
