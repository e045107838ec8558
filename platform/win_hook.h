// The interface of every object that sees window messages: the window's hooks, the modal screens,
// and the pixel buffer, which ignores them. It names only the window procedure's own types, so
// every layer can implement it.
#pragma once
#include <cstdint>

#include "platform/types.h"

class IWinHook {
 public:
  virtual ~IWinHook() = default;
  // Non-zero means handled; it ends the dispatch and becomes the window procedure's result.
  virtual int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
};
