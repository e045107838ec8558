/*
 * Moves the main window between windowed (0), scaled full screen (1) and unscaled full screen (2),
 * and keeps style, menu, cursor bounds and picture placement in step. switch_to does this for
 * SetScreenMode and SetFullScreen; it sets g_nScreenMode before the other steps because the
 * helpers it calls read it. WindowToGame and GameToWindow convert between client points and the
 * 1280x720 picture, and the cursor functions build on them. PresentScreen sends the collected
 * dirty rectangle to the presenter, in mode 1 only.
 */
#include "app/core/display_mode.h"

#include <algorithm>
#include <memory>

#include "app/core/app_base.h"
#include "app/core/direct_draw.h"
#include "app/core/key_manager.h"
#include "app/core/present_rect.h"
#include "app/core/screen_presenter.h"
#include "app/core/window.h"
#include "gfx/draw_rect.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

// Used as clear and set masks, swapped for the way back. The start-up style 0x82CB0000 becomes
// 0x82000000 in full screen and 0x82CB0000 again when windowed.
constexpr uint32_t kWindowedBits = 0x80CB0000u;
constexpr uint32_t kFullBit = 0x80000000u;

HWND main_hwnd() { return g_App.m_pWindow ? g_App.m_pWindow->Handle() : nullptr; }

void capture_desktop() { QueryDisplayCaps(1); }

void set_key_bounds() {
  if (!g_App.m_pKeyManager || !g_App.m_pWindow) return;
  switch (g_nScreenMode) {
    case 1:
      g_App.m_pKeyManager->SetBounds(g_nDesktopWidth, g_nDesktopHeight);
      break;
    case 2:
      // The margin on both sides plus the picture: an offset of (320, 180) gives 1920x1080.
      g_App.m_pKeyManager->SetBounds(2 * g_App.m_pWindow->GetOffsetX() + 1280, 2 * g_App.m_pWindow->GetOffsetY() + 720);
      break;
    default:
      g_App.m_pKeyManager->SetBounds(1280, 720);
  }
}

// Tells the platform where the picture now goes.
void apply_picture_placement() {
  HWND h = main_hwnd();
  if (!h) return;
  RECT dest = CurrentPictureRect();
  plat::set_picture_mode(h, g_nScreenMode, dest);
}

// A mode other than 1 or 2 means windowed, and asking for the current mode changes nothing.
void switch_to(int mode, bool user_switch) {
  HWND hwnd = main_hwnd();
  if (!hwnd) return;
  if (mode == 1 || mode == 2) {
    if (g_nScreenMode == mode) return;
    if (g_nScreenMode != 0 && user_switch) {
      // Modes 1 and 2 share one window style, and ChangeWindowStyle returns early when the style
      // is unchanged. Going through windowed makes it change, so the sizes, placement and key
      // bounds are redone.
      switch_to(0, true);
      plat::sleep_ms(100);
    }
    g_nScreenMode = mode;
    capture_desktop();
    ChangeWindowStyle(kWindowedBits, kFullBit);
    if (plat::is_iconic(hwnd)) plat::show_window(hwnd, user_switch ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    plat::set_menu(hwnd, nullptr);
    // Follows ChangeWindowStyle, which has just refreshed the desktop size the presenter is
    // created with.
    CreateScreenPresenter();
  } else {
    if (g_nScreenMode == 0) return;
    g_nScreenMode = 0;
    // The player's way back looks at the desktop first: its size may have changed meanwhile.
    if (user_switch && g_App.m_pDirectDraw) {
      // A recorded desktop size missing from the mode list gives -1, and the check is skipped.
      const int32_t index = g_App.m_pDirectDraw->FindMode(int32_t(g_dmDesktop.dmPelsWidth), int32_t(g_dmDesktop.dmPelsHeight));
      if (index >= 0) CheckDesktopResolution(index);
    }
    ChangeWindowStyle(kFullBit, kWindowedBits);
    plat::set_menu(hwnd, g_hMenu);
  }
  // Comes after the style and presenter steps, because the picture rectangle depends on the
  // window's offset and on the presenter.
  apply_picture_placement();
  plat::draw_menu_bar(hwnd);
  if (g_pfnSwitchEditWindow) g_pfnSwitchEditWindow(g_nScreenMode != 1);
}

}  // namespace

int32_t g_nScreenMode = 0;
void (*g_pfnSwitchEditWindow)(int) = nullptr;

void CentreMainWindow() {
  if (!g_App.m_pWindow) return;
  // The picture plus borders, caption and menu. With frames of 3, a caption of 22 and a menu of 20
  // this is 1286x768, placed at (317, 156) on a 1920x1080 desktop. On a smaller desktop the
  // position stays at 0, so the caption does not go off the top.
  int32_t outer_w = 1280 + 2 * plat::system_metric(plat::Metric::DlgFrameX);
  int32_t outer_h = 720 + 2 * plat::system_metric(plat::Metric::DlgFrameY) +
                    plat::system_metric(plat::Metric::CaptionHeight) + plat::system_metric(plat::Metric::MenuHeight);
  int32_t dw = plat::system_metric(plat::Metric::ScreenWidth) - outer_w;
  int32_t dh = plat::system_metric(plat::Metric::ScreenHeight) - outer_h;
  g_App.m_pWindow->SetPos(dw > 0 ? dw / 2 : 0, dh > 0 ? dh / 2 : 0, outer_w, outer_h);
  if (g_App.m_pKeyManager) g_App.m_pKeyManager->SetBounds(1280, 720);
}

int ChangeWindowStyle(uint32_t clear, uint32_t set) {
  HWND hwnd = main_hwnd();
  if (!hwnd) return 0;
  uint32_t cur = plat::get_window_style(hwnd);
  uint32_t style = (cur & ~clear) | set;
  // An unchanged style skips the whole refresh below, not just the style call.
  if (style == cur) return 0;
  plat::sleep_ms(500);
  plat::set_window_style(hwnd, style);
  g_nDesktopWidth = plat::system_metric(plat::Metric::ScreenWidth);
  g_nDesktopHeight = plat::system_metric(plat::Metric::ScreenHeight);
  g_nMenuHeight = plat::system_metric(plat::Metric::MenuHeight);
  g_nFrameWidth = 1280 + 2 * plat::system_metric(plat::Metric::DlgFrameX);
  g_App.m_pWindow->CentreIn(g_nDesktopWidth, g_nDesktopHeight);
  if (g_nScreenMode == 0) {
    CentreMainWindow();
  } else {
    g_nFrameHeight = 720 + 2 * plat::system_metric(plat::Metric::DlgFrameY);
    g_App.m_pWindow->SetPos(0, 0, g_nDesktopWidth, g_nDesktopHeight);
  }
  // Last, because the bounds use the desktop size just read in mode 1 and the window's offset in
  // mode 2.
  set_key_bounds();
  return 1;
}

int CreateScreenPresenter() {
  HWND hwnd = main_hwnd();
  if (!hwnd) return 0;
  // An existing presenter is kept for later switches. A new one is handed to g_App only once
  // Create has succeeded; until then the unique_ptr frees it on failure.
  if (g_nScreenMode == 1 && !g_App.m_pPresenter) {
    auto p = std::make_unique<CScreenPresenter>();
    if (!p->Create(hwnd, g_nDesktopWidth, g_nDesktopHeight)) {
      ShowWarning(SJ("Direct3D インターフェースの作成に失敗しました。"));
      return 0;
    }
    g_App.m_pPresenter = p.release();
  }
  g_App.m_pWindow->SetPos(0, 0, g_nDesktopWidth, g_nDesktopHeight);
  return 1;
}

int CheckDesktopResolution(int index) {
  CDirectDraw* dd = g_App.m_pDirectDraw;
  if (!dd) return 1;
  const int32_t w = plat::system_metric(plat::Metric::ScreenWidth);
  const int32_t h = plat::system_metric(plat::Metric::ScreenHeight);
  if (dd->FindMode(w, h) == index) return 1;
  // The desktop is no longer in the mode it had: the window is placed again on it as it is now
  // (its mode is never changed back).
  int32_t mode_w = 0, mode_h = 0;
  dd->GetMode(index, &mode_w, &mode_h);
  // mode_w stays 0 when the index is not in the list; the query is then skipped and the window is
  // simply centred.
  if (mode_w != 0 && QueryDisplayCaps(1) != 0) return 0;
  CentreMainWindow();
  return 1;
}

// Both ignore the window handle and use the main window. This one goes through windowed between
// two full-screen modes and checks the desktop on the way back; SetFullScreen, used by the
// activation handling, does neither.
void SetScreenMode(HWND, int mode) { switch_to(mode, true); }
void SetFullScreen(HWND, int mode) { switch_to(mode, false); }

RECT CurrentPictureRect() {
  switch (g_nScreenMode) {
    case 1:
      if (g_App.m_pPresenter) return g_App.m_pPresenter->PictureRect();
      // Covers the time before the presenter exists.
      return ScaledPictureRect(g_nDesktopWidth, g_nDesktopHeight);
    case 2: {
      int32_t ox = g_App.m_pWindow ? g_App.m_pWindow->GetOffsetX() : 0;
      int32_t oy = g_App.m_pWindow ? g_App.m_pWindow->GetOffsetY() : 0;
      return RECT{ox, oy, ox + 1280, oy + 720};
    }
    default:
      return RECT{0, 0, 1280, 720};
  }
}

void WindowToGame(POINT& pt) {
  if (g_nScreenMode == 1 && g_App.m_pPresenter) {
    const CScreenPresenter& p = *g_App.m_pPresenter;
    if (p.m_nWidth > 0 && p.m_nHeight > 0) {
      // With a 1920x1080 picture at top 60, client (960, 600) becomes (640, 360). Points on the
      // bars are not clamped: y 0 becomes -40.
      pt.x = static_cast<int32_t>(int64_t(pt.x - p.m_nLeft) * 1280 / p.m_nWidth);
      pt.y = static_cast<int32_t>(int64_t(pt.y - p.m_nTop) * 720 / p.m_nHeight);
    }
  } else if (g_nScreenMode == 2 && g_App.m_pWindow) {
    pt.x -= g_App.m_pWindow->GetOffsetX();
    pt.y -= g_App.m_pWindow->GetOffsetY();
  }
}

void GameToWindow(POINT& pt) {
  if (g_nScreenMode == 1 && g_App.m_pPresenter) {
    const CScreenPresenter& p = *g_App.m_pPresenter;
    // Division drops the fraction, so a round trip can lose a point: at width 1920, game x 1 goes
    // to 1 and comes back as 0.
    pt.x = static_cast<int32_t>(int64_t(p.m_nWidth) * pt.x / 1280 + p.m_nLeft);
    pt.y = static_cast<int32_t>(int64_t(p.m_nHeight) * pt.y / 720 + p.m_nTop);
  } else if (g_nScreenMode == 2 && g_App.m_pWindow) {
    pt.x += g_App.m_pWindow->GetOffsetX();
    pt.y += g_App.m_pWindow->GetOffsetY();
  }
}

void GetCursorGamePos(POINT& out) {
  // Uses the position the key manager last stored; QueryCursorGamePos asks the platform instead.
  out = g_App.m_pKeyManager ? g_App.m_pKeyManager->m_ptCursor : POINT{};
  WindowToGame(out);
}

void QueryCursorGamePos(POINT& out) {
  POINT pt;
  HWND hwnd = main_hwnd();
  if (plat::get_cursor_pos_screen(pt) && hwnd) plat::screen_to_client(hwnd, pt);
  out = pt;
  WindowToGame(out);
}

int SetCursorGamePos(POINT logical) {
  HWND hwnd = main_hwnd();
  POINT pt = logical;
  GameToWindow(pt);
  // Stored while pt is still a client point, since client_to_screen changes it next.
  // GetCursorGamePos therefore gives the new place at once, even if the move below fails.
  if (g_App.m_pKeyManager) g_App.m_pKeyManager->m_ptCursor = pt;
  if (!hwnd || !plat::client_to_screen(hwnd, pt)) return 0;
  plat::set_cursor_pos_screen(pt);
  return 1;
}

int SetCursorGameXY(int32_t x, int32_t y) { return SetCursorGamePos(POINT{x, y}); }

void PresentScreen() {
  if (g_nScreenMode != 1 || !g_App.m_pPresenter || !g_App.m_pDrawRect) return;
  if (g_App.m_pDrawRect->Empty()) return;
  RECT r = g_App.m_pDrawRect->Get();
  // Cleared before the clipping, so a rectangle wholly outside the picture is dropped rather than
  // tried again. One from (-10, 700) to (100, 800) is drawn as 100x20 at (0, 700).
  g_App.m_pDrawRect->Clear();
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, 1280);
  r.bottom = std::min(r.bottom, 720);
  if (r.right <= r.left || r.bottom <= r.top) return;
  const uint8_t* src = g_pDisplayBits;
  g_App.m_pPresenter->Draw(src, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top);
}

void FullScreenStart() {
  if (g_nScreenMode != 1 && g_nScreenMode != 2) return;
  HWND hwnd = main_hwnd();
  if (!hwnd) return;
  capture_desktop();
  // Needed when g_nScreenMode already names a full-screen mode at the start: switch_to would see
  // the mode as current and return without touching the window.
  ChangeWindowStyle(0x80CA0000u, kFullBit);
  CreateScreenPresenter();
  plat::set_menu(hwnd, nullptr);
  apply_picture_placement();
}

void StartCursorGlide(POINT logical) {
  POINT pt = logical;
  GameToWindow(pt);
  CKeyManager* km = g_App.m_pKeyManager;
  // If smooth movement is off or no window of the program is active, the cursor stays where it is;
  // there is no jump instead.
  if (!km || km->m_bSmoothCursor != 1 || !plat::get_active_window()) return;
  POINT cur;
  HWND hwnd = main_hwnd();
  if (!plat::get_cursor_pos_screen(cur) || !hwnd) return;
  // Both ends of the glide have to be client points, as the target already is.
  plat::screen_to_client(hwnd, cur);
  km->m_Mouse.Glide(cur, pt);
}

void PaintWindow() {
  // The bars around the picture are the platform's, drawn black at every present.
  PresentRect(0, 0, 0, 0, 1280, 720, nullptr);
  // Adds something only in mode 1 with a dirty rectangle waiting; otherwise the call above is the
  // whole repaint.
  PresentScreen();
}
