// Keyboard and mouse, polled as abstract key bits, and the logical cursor.
#pragma once
#include <cstdint>

#include "app/core/win_hook.h"
#include "platform/types.h"

class CWindow;

// Abstract keys.
constexpr uint32_t KEY_DECIDE = 0x1;
constexpr uint32_t KEY_CANCEL = 0x2;
constexpr uint32_t KEY_UP = 0x4;
constexpr uint32_t KEY_DOWN = 0x8;
constexpr uint32_t KEY_LEFT = 0x10;
constexpr uint32_t KEY_RIGHT = 0x20;
constexpr uint32_t KEY_SHIFT = 0x40;
constexpr uint32_t KEY_CTRL = 0x80;
constexpr uint32_t KEY_PGUP = 0x100;
constexpr uint32_t KEY_PGDN = 0x200;
constexpr uint32_t KEY_HOME = 0x400;
constexpr uint32_t KEY_END = 0x800;
constexpr uint32_t KEY_WHEEL = 0x1000;
constexpr uint32_t KEY_Z = 0x10000;
constexpr uint32_t KEY_X = 0x20000;
constexpr uint32_t KEY_C = 0x40000;
constexpr uint32_t KEY_V = 0x80000;

class CKeyManager : public IWinHook {
 public:
  CKeyManager() = default;
  ~CKeyManager() override;
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  // 1 ready, 0 failed.
  int Init(CWindow* window);
  void Release();
  void SetBounds(int32_t width, int32_t height);
  // True when any key of the mask is held; the cursor is refreshed on each poll.
  bool IsDown(uint32_t mask, POINT* cursor = nullptr);
  void SetSmoothCursor(int32_t on) { m_bSmoothCursor = on; }

  CWindow* m_pWindow = nullptr;
  POINT m_ptCursor{};
  int32_t m_nWidth = 1280, m_nHeight = 720;
  uintptr_t m_nWheel = 0;  // the whole wParam of the last wheel message
  int32_t m_bSmoothCursor = 0;
};
