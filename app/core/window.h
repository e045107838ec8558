// The main window object: creation from a descriptor, thin wrappers over the platform window,
// the picture offsets of the centred full screen, and the hook list every message walks.
#pragma once
#include <cstdint>
#include <string>

#include "app/core/win_hook_list.h"
#include "platform/menu.h"
#include "platform/types.h"

struct CWindowDesc {
  uint32_t reserved = 0;
  void* hInstance = nullptr;
  plat::Menu* hMenu = nullptr;
  HWND hParent = nullptr;
  int32_t nHeight = 0;
  int32_t nWidth = 0;
  int32_t y = 0;
  int32_t x = 0;
  uint32_t dwStyle = 0;
  std::string szTitle;      // CP932
  std::string szClassName;
  uint32_t dwExStyle = 0;
};

class CWindow {
 public:
  CWindow();
  // Detaches the object from the window (no message reaches it any more); the window itself is
  // not destroyed here.
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  // 0 made, 1 class not registered, 2 window not made.
  virtual int Create(const CWindowDesc& desc);
  virtual void SetStyle(uint32_t style);
  virtual void SetExStyle(uint32_t style);
  virtual int IsVisible();
  virtual void SetPos(int32_t x, int32_t y, int32_t cx, int32_t cy);
  virtual void SetMenu(plat::Menu* menu);
  virtual int Show(int cmd);
  virtual void SetForeground();
  virtual void Update();
  virtual void SetFocus();
  virtual HWND GetFocus();
  virtual RECT GetClientRect();
  virtual RECT GetWindowRect();
  virtual int ClientToScreen(POINT& pt);
  virtual int ScreenToClient(POINT& pt);
  virtual int32_t GetOffsetX() { return m_nOffsetX; }
  virtual int32_t GetOffsetY() { return m_nOffsetY; }
  virtual void SetOffsetX(int32_t v) { m_nOffsetX = v; }
  virtual void SetOffsetY(int32_t v) { m_nOffsetY = v; }
  // Where the 1280x720 picture starts inside a width x height client area.
  virtual void CentreIn(int32_t width, int32_t height);
  virtual int RegisterClass(const CWindowDesc& desc);

  HWND Handle() const { return m_hWnd; }
  CWinHookList& HookList() { return m_HookList; }

 private:
  HWND m_hWnd = nullptr;
  CWindowDesc m_Desc;
  uint32_t m_dwStyle = 0;
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  int32_t m_bCentreVertically = 1;
  CWinHookList m_HookList;
};

// The class's window procedure: the hooks first, then the default handling.
intptr_t WindowProc(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// The main window's handle.
extern HWND g_hWnd;
