// Plain types shared by the engine and the platform layer.
#pragma once
#include <cstdint>

struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct POINT {
  int32_t x = 0, y = 0;
};

namespace plat {
struct Window;
}
// The window handle of the engine: one object per window of the platform layer.
using HWND = plat::Window*;

namespace plat {
// One display mode the desktop's screen offers.
struct DisplayMode {
  int32_t width = 0, height = 0, bits_per_pixel = 0;
};

// One window message, as the window procedure receives it.
struct Msg {
  HWND hwnd = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};
}  // namespace plat
