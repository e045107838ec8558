// The display-mode list and movie surface holder.
#pragma once
#include "platform/types.h"

class CDirectDraw {
 public:
  // 1 ready, 0 failed.
  int Create(HWND hwnd);
  void Release();
};
