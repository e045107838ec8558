/*
 * Creates the window and passes its messages to the hook list. Create registers the class with
 * WindowProc, then stores the object in the window's user data; WindowProc reads it back from
 * there to find the hooks. The short wrappers forward to the platform and turn its bool results
 * into 0 or 1.
 */
#include "app/core/window.h"

#include "platform/window.h"

HWND g_hWnd = nullptr;

CWindow::CWindow() = default;

CWindow::~CWindow() {
  // Detached first, so a window that outlives the object does not lead WindowProc to a destroyed
  // one.
  if (m_hWnd) plat::set_user_data(m_hWnd, nullptr);
  m_HookList.Clear();
}

int CWindow::RegisterClass(const CWindowDesc& desc) {
  return plat::register_window_class(desc.szClassName, &WindowProc) ? 1 : 0;
}

// 0 is success here, unlike RegisterClass: 1 means the class was not registered, 2 that the window
// was not created.
int CWindow::Create(const CWindowDesc& desc) {
  m_Desc = desc;
  if (!RegisterClass(desc)) return 1;
  m_dwStyle = desc.dwStyle;
  plat::WindowCreate c;
  c.class_name = desc.szClassName;
  c.title = desc.szTitle;
  c.x = desc.x;
  c.y = desc.y;
  c.width = desc.nWidth;
  c.height = desc.nHeight;
  c.style = desc.dwStyle;
  c.ex_style = desc.dwExStyle;
  c.menu = desc.hMenu;
  m_hWnd = plat::create_window(c);
  g_hWnd = m_hWnd;
  if (!m_hWnd) return 2;
  // Attached only now: whatever creation itself sends goes to the default handling.
  plat::set_user_data(m_hWnd, this);
  return 0;
}

void CWindow::SetStyle(uint32_t style) { plat::set_window_style(m_hWnd, style); }
void CWindow::SetExStyle(uint32_t style) { plat::set_window_ex_style(m_hWnd, style); }
int CWindow::IsVisible() { return plat::is_window_visible(m_hWnd) ? 1 : 0; }
void CWindow::SetPos(int32_t x, int32_t y, int32_t cx, int32_t cy) { plat::set_window_pos(m_hWnd, x, y, cx, cy); }
void CWindow::SetMenu(plat::Menu* menu) { plat::set_menu(m_hWnd, menu); }
int CWindow::Show(int cmd) { return plat::show_window(m_hWnd, cmd) ? 1 : 0; }
void CWindow::SetForeground() { plat::set_foreground(m_hWnd); }
void CWindow::Update() { plat::flush_window(m_hWnd); }
void CWindow::SetFocus() { plat::set_focus(m_hWnd); }
HWND CWindow::GetFocus() { return plat::get_focus(); }
RECT CWindow::GetClientRect() { return plat::get_client_rect(m_hWnd); }
RECT CWindow::GetWindowRect() { return plat::get_window_rect(m_hWnd); }
int CWindow::ClientToScreen(POINT& pt) { return plat::client_to_screen(m_hWnd, pt) ? 1 : 0; }
int CWindow::ScreenToClient(POINT& pt) { return plat::screen_to_client(m_hWnd, pt) ? 1 : 0; }

void CWindow::CentreIn(int32_t width, int32_t height) {
  // A 1920x1080 area gives 320 across and, with vertical centring on, 180 down; with it off the
  // picture stays at the top.
  m_nOffsetX = (width - 1280) / 2;
  m_nOffsetY = m_bCentreVertically ? (height - 720) / 2 : 0;
}

intptr_t WindowProc(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  auto* w = static_cast<CWindow*>(plat::get_user_data(hwnd));
  if (w) {
    int32_t r = w->HookList().Dispatch(hwnd, msg, wParam, lParam);
    // A non-zero hook result becomes the message's result and keeps the default handling from
    // running.
    if (r != 0) return r;
  }
  return plat::def_window_proc(hwnd, msg, wParam, lParam);
}
