#include "platform/sdl/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/display_lost.h"

namespace plat::sdl {
namespace {

int on_protocol_error(Display* display, XErrorEvent* e) {
  char text[160] = "";
  XGetErrorText(display, e->error_code, text, sizeof text);
  std::fprintf(stderr, "qor: X error ignored: %s (request %u.%u, resource 0x%lx)\n", text, unsigned(e->request_code),
               unsigned(e->minor_code), e->resourceid);
  return 0;
}

std::atomic<bool> g_lost{false};

int on_io_error(Display*) {
  std::fprintf(stderr, "qor: the connection to the X display is lost\n");
  g_lost.store(true);
  // The saved files, which need no display; Xlib ends the program once this returns.
  plat::run_display_lost_hook();
  return 0;
}

}  // namespace

bool x11_display_lost() { return g_lost.load(); }

void install_x11_error_handlers() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // One handler for the process: SDL's connections share it, and SDL puts it back after catching
  // its own errors for a moment.
  XSetErrorHandler(on_protocol_error);
  XSetIOErrorHandler(on_io_error);
}

}  // namespace plat::sdl
