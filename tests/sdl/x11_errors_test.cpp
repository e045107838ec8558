// An error the X server reports for one request (a window that was destroyed meanwhile) is told on
// standard error, and the program goes on: Xlib's own handling would end it there.
#include <gtest/gtest.h>
// Xlib's macros (None, Bool, ...) would take names of GoogleTest's: it comes after.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "tests/sdl/shared_backend.h"

namespace {

TEST(X11Errors, ASendToAWindowThatIsGoneIsToldAndTheProgramGoesOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  std::string err;
  ASSERT_NE(shared_sdl_backend(&err), nullptr) << err;
  if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "not on X11";
  SDL_Window* w = SDL_CreateWindow("x11-errors", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
  ASSERT_NE(w, nullptr) << SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(w, &info)) << SDL_GetError();
  Display* d = info.info.x11.display;

  // A box just closed: its window is gone by the time the event reaches the server.
  const Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(d, gone);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = gone;
  e.xclient.format = 32;
  testing::internal::CaptureStderr();
  XSendEvent(d, gone, False, NoEventMask, &e);
  XSync(d, False);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("BadWindow"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;

  // The connection still serves SDL.
  SDL_ShowWindow(w);
  SDL_PumpEvents();
  EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN, 0u);
  SDL_DestroyWindow(w);
}

}  // namespace
