/*
 * Holds the process-wide application object with its shared globals, the common message boxes, the
 * message pump of the waiting loops and the main window's message hook. A pump pass dispatches at
 * most one message and then sleeps; a message that reaches OnMessage can change m_nAppState, which
 * PumpModal turns into go on or stop. OnMessage also ties activation to the screen mode: losing
 * the application in full screen switches to windowed and minimises, and either WM_ACTIVATE or
 * SC_RESTORE brings the old mode back, with m_bMinimisedFromFull letting just one of them do it.
 */
#include "app/core/app_base.h"

#include <cerrno>

#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/window.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/window.h"

CAppBase g_App;

std::string g_szProgramDir;
std::string g_szCaption;
int32_t g_nDesktopWidth = 0, g_nDesktopHeight = 0;
int32_t g_nFrameWidth = 0, g_nFrameHeight = 0, g_nMenuHeight = 0;
void* g_hInstance = nullptr;
plat::Menu* g_hMenu = nullptr;
int32_t g_bMenuShown = 0;

const std::string& DefaultCaption() {
  static const std::string caption = SJ("ＫＥＳＴＲＡＮ　体験版");
  return caption;
}

// AppShutdown nulls m_hMutex after releasing it, so the lock is not released twice when the object
// is destroyed later.
CAppBase::~CAppBase() {
  if (m_hMutex) m_hMutex->Release();
}

void ShowWarning(const std::string& text_sjis) {
  HWND hwnd = g_App.m_pWindow ? g_App.m_pWindow->Handle() : nullptr;
  if (hwnd) {
    plat::set_foreground(hwnd);
    plat::set_focus(hwnd);
  }
  plat::message_box(hwnd, text_sjis, "QOR", MB_ICONWARNING);
}

void ShowLastError() {
  // Copied at once, because building the text and showing the box may change errno.
  int e = errno;
  if (e == 0) return;
  ShowWarning(SJ("LastErrorコード No.") + std::to_string(e));
}

int ShowAboutDialog(HWND hwnd) {
  // While this is set, WM_ACTIVATEAPP does not minimise a full-screen window.
  g_App.m_bAboutOpen = 1;
  // The about box: the title line and the version line, with an OK button.
  plat::message_box(hwnd, g_szCaption + "\n" + "Ver.1.00", SJ("バージョン情報"), MB_OK | MB_ICONINFORMATION);
  g_App.m_bAboutOpen = 0;
  return 1001;
}

void (*g_pfnBeforePumpPass)() = nullptr;

void PumpPass(uint32_t& last_tick) {
  PumpMessage();
  PacePass(last_tick);
}

bool PumpMessage() {
  // Runs even when no message is waiting, so the work behind the callback does not depend on
  // input.
  if (g_pfnBeforePumpPass) g_pfnBeforePumpPass();
  plat::Msg msg;
  if (!plat::peek_message(msg)) return false;
  plat::dispatch_message(msg);
  return true;
}

void PacePass(uint32_t& last_tick) {
  // The unsigned difference survives a wrap of the counter: last_tick 4294967290 and now 10 give
  // 16, so the pass sleeps 1 ms. The stamp is taken again after the sleep, which keeps the sleep
  // out of the next difference.
  uint32_t now = plat::time_ms();
  if (plat::get_active_window())
    plat::sleep_ms(now - last_tick <= 33 ? 1 : 0);
  else
    plat::sleep_ms(30);
  last_tick = plat::time_ms();
}

int CAppBase::PumpModal() {
  PumpPass(m_dwLastPumpTick);
  return m_nAppState == APP_DESTROYED ? 0 : 1;
}

int32_t CAppBase::OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  (void)lParam;
  switch (msg) {
    case WM_DESTROY:
      plat::show_window(hwnd, SW_HIDE);
      plat::set_window_style(hwnd, WS_POPUP);
      plat::post_quit_message(0);
      // Final: the activation cases below leave this state alone, and loops on PumpModal end.
      m_nAppState = APP_DESTROYED;
      return 0;
    case WM_ACTIVATE: {
      uint32_t kind = wParam & 0xFFFF;
      uint32_t minimised = (wParam >> 16) & 0xFFFF;
      if (kind == WA_INACTIVE) {
        if (m_nAppState != APP_STARTING && m_nAppState != APP_QUITTING && m_nAppState != APP_DESTROYED)
          m_nAppState = APP_INACTIVE;
      } else if (m_nAppState != APP_STARTING) {
        if (kind == WA_ACTIVE && m_bMinimisedFromFull == 1 && minimised == 0) {
          // Cleared first, so that an activation raised by the restore itself does not start a
          // second one.
          m_bMinimisedFromFull = 0;
          plat::show_window(hwnd, SW_RESTORE);
          SetFullScreen(hwnd, m_nRestoreMode);
        }
        if (m_nAppState != APP_QUITTING && m_nAppState != APP_DESTROYED) m_nAppState = APP_ACTIVE;
      }
      return 0;
    }
    case WM_ERASEBKGND:
      if (!m_bErasedOnce) {
        m_bErasedOnce = 1;
        return 0;
      }
      return 1;
    case WM_ACTIVATEAPP:
      if (m_nAppState == APP_STARTING || m_nAppState == APP_DESTROYED) return 0;
      if (wParam == 0 && (g_nScreenMode == 1 || g_nScreenMode == 2) && !m_bAboutOpen &&
          m_nAppState != APP_QUITTING) {
        // Losing the focus in full screen leaves a minimised window until it comes back.
        m_nRestoreMode = g_nScreenMode;
        // The mode is saved before this call because the switch sets g_nScreenMode to 0.
        SetFullScreen(hwnd, 0);
        plat::show_window(hwnd, SW_MINIMIZE);
        plat::sleep_ms(100);
        // Set last, so activation messages during the switch and the minimising do not restore
        // full screen at once.
        m_bMinimisedFromFull = 1;
      }
      return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      return wParam == HTSYSMENU ? 1 : 0;
    case WM_SYSKEYUP:
      if (wParam == VK_MENU && (g_nScreenMode == 1 || g_nScreenMode == 2) && g_bMenuShown == 0) {
        plat::set_menu(hwnd, g_hMenu);
        plat::draw_menu_bar(hwnd);
        g_bMenuShown = 1;
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
      // The low four bits of a system command belong to the system: 0xF122 still counts as
      // SC_RESTORE, 0xF120.
      if ((wParam & 0xFFF0) == SC_RESTORE) {
        if (plat::is_iconic(hwnd) && m_bMinimisedFromFull == 1 && m_nAppState != APP_STARTING) {
          m_bMinimisedFromFull = 0;
          SetFullScreen(hwnd, m_nRestoreMode);
        }
      }
      return 0;
    case WM_EXITMENULOOP:
      // The click that closed the menu must not reach the game.
      while (PumpModal() == 1 && m_pKeyManager && m_pKeyManager->IsDown(KEY_DECIDE)) {
      }
      return 0;
    default:
      return 0;
  }
}
