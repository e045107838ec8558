/*
 * Each poll asks the video backend, and its checks run left to right, so a missing backend or main
 * window reads as up before either is used.
 */
#include "platform/input.h"

#include "platform/backend.h"
#include "platform/window.h"

namespace plat {

bool key_down(int dik) {
  IVideo* v = backend().video;
  HWND w = main_window();
  return v && w && v->HasFocus(w) && v->KeyDown(dik);
}

bool mouse_button_down(int button) {
  IVideo* v = backend().video;
  HWND w = main_window();
  return v && w && v->HasFocus(w) && v->ButtonDown(button);
}

bool any_input_down() {
  IVideo* v = backend().video;
  HWND w = main_window();
  return v && w && v->HasFocus(w) && v->AnyInputDown();
}

}  // namespace plat
