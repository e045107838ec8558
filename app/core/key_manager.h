// Keyboard and mouse, polled as abstract key bits, the cursor in client coordinates, the wheel,
// and the thread that glides the cursor to a target.
#pragma once
#include <cstdint>

#include "platform/thread.h"
#include "platform/types.h"
#include "platform/win_hook.h"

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

// Moves the cursor 46.6 % of the remaining way every 33 ms while a glide runs.
class CMouse : public CThread {
 public:
  ~CMouse() override { Stop(); }
  uint32_t Run() override;
  // One tick of the glide on the current point; false once it has arrived.
  static bool StepGlide(int32_t& cur, int32_t target);
  // Starts a glide (client coordinates).
  void Glide(POINT from, POINT to);
  bool Moving();
  POINT Current();

  HWND m_hWnd = nullptr;
  int32_t m_bMoving = 0;
  int32_t m_nTargetX = 0, m_nTargetY = 0;
  int32_t m_nCurX = 0, m_nCurY = 0;
};

class CKeyManager : public IWinHook {
 public:
  CKeyManager() = default;
  ~CKeyManager() override;
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  // 1 ready, 0 failed.
  int Init(CWindow* window);
  void ReleaseDevices();
  void Release() { ReleaseDevices(); }
  void SetBounds(int32_t width, int32_t height);
  // 1 when any source of the key is down; the cursor is refreshed first unless decide or cancel
  // is being held.
  int IsDown(uint32_t mask, POINT* cursor = nullptr);
  void SetSmoothCursor(int32_t on) { m_bSmoothCursor = on; }

  HWND m_hWnd = nullptr;
  CWindow* m_pWindow = nullptr;
  CMouse m_Mouse;
  int32_t m_bSmoothCursor = 0;
  POINT m_ptCursor{};
  int32_t m_bDecideHeld = 0;
  int32_t m_bCancelHeld = 0;
  int32_t m_nWidth = 1280, m_nHeight = 720;
  uintptr_t m_nWheel = 0;  // the whole wParam of the last wheel message, 0 = none

 private:
  void RefreshCursor();
  bool ButtonDown(int button);
  bool m_bDevices = false;
};
