// The ordered list of hooks a window hands its messages along.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/critical_section.h"
#include "platform/types.h"
#include "platform/win_hook.h"

class CWinHookList {
 public:
  virtual ~CWinHookList() = default;
  virtual void Add(IWinHook* hook);
  // Removes every entry equal to the hook.
  virtual void Remove(IWinHook* hook);
  virtual void Clear();
  // Walks the hooks in order; the first non-zero result ends the walk and is returned.
  virtual int32_t Dispatch(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

  // The live entries in order (for tests and the runners).
  std::vector<IWinHook*> Hooks();

 private:
  void CompactLocked();
  // Removed entries become null while a walk runs (hooks add and remove hooks from inside a
  // dispatch); the outermost walk compacts them.
  std::vector<IWinHook*> m_hooks;
  int m_nWalkDepth = 0;
  CCriticalSection m_Lock;
};
