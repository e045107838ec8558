/*
 * Turns the main window's messages into engine actions, from painting and menu commands to slot
 * requests, sound notices and shutdown. A quit runs as a chain: menu item 113 posts WM_CLOSE,
 * ConfirmClose asks, a yes destroys the window, and WM_DESTROY sets m_bQuit, which makes Pump
 * report the end to the main loop. Some handlers open boxes or pump messages themselves, so a
 * message can arrive while an earlier one is still being handled.
 */
#include <string>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "app/return_to_title.h"
#include "app/screen_set.h"
#include "app/slot_requests.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "sound/sound_errors.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

#ifndef QOR_HOME_URL
#define QOR_HOME_URL ""
#endif

namespace {
// Re-entry guards: a nested request of the same kind is refused.
int g_bInConfirmClose = 0;
int g_bInCommand = 0;
int g_bInEscSwitch = 0;

// Only web addresses and files inside the program folder go to the desktop's opener.
bool may_open(const std::string& target) {
  if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) return true;
  return plat::is_safe_relative_name(target) && plat::file_exists(target);
}
}  // namespace

int32_t CQorBase::HandleWindowMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  (void)lParam;
  switch (msg) {
    case WM_DESTROY:
      m_bQuit = 1;
      return 0;
    case WM_ACTIVATE:
      // The low word is the activation kind and zero means deactivated, so losing activation does
      // nothing here.
      if ((wParam & 0xFFFF) != 0) OnActivate(static_cast<uint32_t>(wParam & 0xFFFF));
      return 0;
    case WM_PAINT:
      if (m_bInModal == 0) PaintWindow();
      return 0;
    case WM_CLOSE:
      return ConfirmClose(hwnd);
    case WM_KEYUP:
      if (wParam == VK_ESCAPE && !g_bInEscSwitch) {
        g_bInEscSwitch = 1;
        SetScreenMode(hwnd, 0);
        g_bInEscSwitch = 0;
      }
      return 0;
    case WM_COMMAND:
      if (!g_bInCommand) {
        g_bInCommand = 1;
        OnCommand(static_cast<uint32_t>(wParam & 0xFFFF));
        g_bInCommand = 0;
      }
      return 0;
    case WM_SYSCOMMAND:
      return OnSysCommand(hwnd, static_cast<uint32_t>(wParam));
    case WM_SOUND_END:
      OnSoundEnd(wParam);
      return 0;
    case QM_SAVE_SLOT:
      SaveSlotRequest(static_cast<int>(wParam));
      return 0;
    case QM_LOAD_SLOT:
      LoadSlotRequest(static_cast<int>(wParam));
      return 0;
    case WM_SOUND_ERROR:
      ShowQueuedSoundBoxes();
      return 0;
    default:
      return 0;
  }
}

int CQorBase::OnActivate(uint32_t kind) {
  // Pumps without DispatchInput or Frame until both buttons are up, so the press is used up
  // unseen; a quit makes Pump return 0 and ends the wait.
  if (kind == WA_ACTIVE || kind == WA_CLICKACTIVE) {
    // The click that activated the window does not reach the game.
    while (Pump() == 1 && m_pKeyManager &&
           (m_pKeyManager->IsDown(KEY_DECIDE) || m_pKeyManager->IsDown(KEY_CANCEL))) {
    }
  }
  return 0;
}

int CQorBase::ConfirmClose(HWND hwnd) {
  if (g_bInConfirmClose) return 1;
  g_bInConfirmClose = 1;
  // Only 1 counts as yes; 2, which RunMsgMode also gives while its box is already up, declines,
  // and -1 falls back to the system box.
  int r = RunMsgMode(1);
  bool yes;
  if (r == -1)
    // The player asked to quit: a question nobody can see does not keep the program running.
    yes = plat::message_box(hwnd, SJ("終了してもよろしいですか？"), SJ("確認"), MB_OKCANCEL, IDOK) == IDOK;
  else
    yes = r == 1;
  int result = 1;
  if (yes) {
    // Set before the window goes, so that a step loop still running in Frame stops repeating.
    g_App.m_nAppState = APP_QUITTING;
    plat::destroy_window(hwnd);
    result = 0;
  }
  g_bInConfirmClose = 0;
  return result;
}

void CQorBase::OnCommand(uint32_t command) {
  switch (command) {
    case 111:
      ShowAboutDialog(m_hWnd);
      break;
    case 112:
      ReturnToTitle(m_hWnd);
      break;
    case 113:
      // Quitting goes through the close confirmation.
      plat::post_message(m_hWnd, WM_CLOSE, 0, 0);
      break;
    case 33001: {
      std::string url = QOR_HOME_URL;
      if (url.empty()) break;
      if (may_open(url))
        plat::open_with_desktop(url);
      else
        plat::message_box(m_hWnd, url, SJ("デバッグ"), MB_OK);
      break;
    }
    default:
      break;
  }
}

int CQorBase::OnSysCommand(HWND hwnd, uint32_t command) {
  (void)hwnd;
  // The system keeps the low four bits for itself: 0xF032 masked gives 0xF030, plain SC_MAXIMIZE.
  uint32_t c = command & 0xFFF0;
  if (command == SC_MAXIMIZE || command == SC_MAXIMIZE_CAPTION || c == SC_MAXIMIZE) {
    if (g_nScreenMode != 1) SetScreenMode(hwnd, 1);
    // The settings screen sees the command too, to show the full-screen radio selected.
    CScreenSet* s = Screens();
    return s && s->config.m_bSettingsRunning ? 0 : 1;
  }
  return 0;
}

// The earlier state has a single slot, so calls come in pairs and must not nest: a second lock
// would save the 1 set by the first.
void CQorBase::LockMenu(int unlock) {
  if (!g_hMenu) return;
  if (!unlock) {
    m_bInModalSaved = m_bInModal;
    m_bInModal = 1;
    g_hMenu->Enable(112, MF_GRAYED);
    g_hMenu->Enable(113, MF_GRAYED);
  } else {
    // A box opened over another screen saved 1, so that screen stays modal with 112 grey; over the
    // plain game it saved 0 and 112 is enabled again.
    if (m_bInModalSaved == 1) {
      m_bInModal = 1;
      g_hMenu->Enable(112, MF_GRAYED);
    } else {
      m_bInModal = 0;
      g_hMenu->Enable(112, MF_ENABLED);
    }
    if (m_bLogOpen == 1) g_hMenu->Enable(112, MF_GRAYED);
    g_hMenu->Enable(113, MF_ENABLED);
  }
  plat::draw_menu_bar(m_hWnd);
}
