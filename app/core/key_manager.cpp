/*
 * Polls the keyboard and mouse as abstract key bits and glides the cursor from a thread of its
 * own. Init ties both to the window and starts that thread; IsDown finds a bit in the key table
 * and asks the platform about its sources. The wheel is the exception: it arrives as a message
 * through OnMessage, and IsDown leaves the stored value as it is. Glide and Run share the
 * positions and the moving flag under the mouse's lock.
 */
#include "app/core/key_manager.h"

#include <cmath>
#include <initializer_list>

#include "app/core/window.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/window.h"

namespace {

struct KeySources {
  uint32_t mask;
  std::initializer_list<int> keys;  // positions on the keyboard
  int button;                       // -1 none, 0 left, 1 right
};

const KeySources kKeys[] = {
    {KEY_DECIDE, {0x1C, 0x9C}, 0}, {KEY_CANCEL, {0x39}, 1},    {KEY_UP, {0xC8, 0x48}, -1},
    {KEY_DOWN, {0xD0, 0x50}, -1},  {KEY_LEFT, {0xCB, 0x4B}, -1}, {KEY_RIGHT, {0xCD, 0x4D}, -1},
    {KEY_SHIFT, {0x36, 0x2A}, -1}, {KEY_CTRL, {0x9D, 0x1D}, -1}, {KEY_PGUP, {0xC9}, -1},
    {KEY_PGDN, {0xD1}, -1},        {KEY_HOME, {0xC7}, -1},       {KEY_END, {0xCF}, -1},
    {KEY_Z, {0x2C}, -1},           {KEY_X, {0x2D}, -1},          {KEY_C, {0x2E}, -1},
    {KEY_V, {0x2F}, -1},
};

}  // namespace

bool CMouse::StepGlide(int32_t& cur, int32_t target) {
  // From 0 to 100 the step is 46.6, truncated to 46. From 98 to 100 it is 0.932, under one pixel,
  // so the point snaps to the target instead of stalling short of it.
  float step = static_cast<float>(target - cur) * 0.466f;
  if (step >= 1.0f || step <= -1.0f)
    cur += static_cast<int32_t>(step);
  else
    cur = target;
  return cur != target;
}

void CMouse::Glide(POINT from, POINT to) {
  CLockGuard g(&m_Lock);
  m_nTargetX = to.x;
  m_nTargetY = to.y;
  m_nCurX = from.x;
  m_nCurY = from.y;
  m_bMoving = 1;
}

bool CMouse::Moving() {
  CLockGuard g(&m_Lock);
  return m_bMoving == 1;
}

POINT CMouse::Current() {
  CLockGuard g(&m_Lock);
  return POINT{m_nCurX, m_nCurY};
}

uint32_t CMouse::Run() {
  for (;;) {
    m_Lock.Enter();
    uint32_t t0 = plat::time_ms();
    if (m_bMoving == 1) {
      StepGlide(m_nCurX, m_nTargetX);
      StepGlide(m_nCurY, m_nTargetY);
      if (m_nCurX == m_nTargetX && m_nCurY == m_nTargetY) m_bMoving = 0;
      POINT pt{m_nCurX, m_nCurY};
      if (m_hWnd && plat::client_to_screen(m_hWnd, pt)) plat::set_cursor_pos_screen(pt);
    }
    uint32_t elapsed = plat::time_ms() - t0;
    // The work is taken off the 33 ms period: 5 ms of work leaves 28 to wait, and 33 or more
    // leaves 0, which is raised to 1.
    uint32_t wait = 33 - (elapsed < 33 ? elapsed : 33);
    if (wait < 1) wait = 1;
    // Released before the wait, so Glide, Moving and Current are not blocked between ticks.
    m_Lock.Leave();
    if (WaitStop(wait)) break;
  }
  return 0;
}

CKeyManager::~CKeyManager() {
  ReleaseDevices();
  m_Mouse.Stop();
}

int32_t CKeyManager::OnMessage(HWND, uint32_t msg, uintptr_t wParam, intptr_t) {
  if (msg == WM_MOUSEWHEEL) m_nWheel = wParam;
  return 0;
}

int CKeyManager::Init(CWindow* window) {
  m_pWindow = window;
  m_hWnd = window ? window->Handle() : nullptr;
  m_Mouse.m_hWnd = m_hWnd;
  // The thread starts even without a window; Run then steps a glide but leaves the real cursor
  // alone.
  m_Mouse.Start();
  if (!m_hWnd) return 0;
  // The devices are the platform's polled keyboard and mouse state.
  m_bDevices = true;
  RefreshCursor();
  return 1;
}

void CKeyManager::ReleaseDevices() { m_bDevices = false; }

void CKeyManager::SetBounds(int32_t width, int32_t height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CKeyManager::RefreshCursor() {
  POINT pt;
  if (plat::get_cursor_pos_screen(pt)) {
    if (m_hWnd) plat::screen_to_client(m_hWnd, pt);
    m_ptCursor = pt;
  }
}

bool CKeyManager::ButtonDown(int button) {
  // A button counts only inside the bounds, both ends included.
  if (m_ptCursor.x < 0 || m_ptCursor.x > m_nWidth || m_ptCursor.y < 0 || m_ptCursor.y > m_nHeight) return false;
  return plat::mouse_button_down(button);
}

int CKeyManager::IsDown(uint32_t mask, POINT* cursor) {
  // If decide or cancel was down at its last poll, the old position is kept, so the caller still
  // gets the point where the press was first seen.
  if (!m_bDecideHeld && !m_bCancelHeld) RefreshCursor();
  bool down = false;
  if (mask == KEY_WHEEL) {
    down = m_nWheel != 0;
  } else {
    for (const auto& k : kKeys) {
      if (k.mask != mask) continue;
      if (m_bDevices) {
        for (int dik : k.keys)
          if (plat::key_down(dik)) down = true;
        if (!down && k.button >= 0 && ButtonDown(k.button)) down = true;
      }
      break;
    }
  }
  // Each flag changes only when its own key is polled, so a held decide keeps the cursor frozen
  // until a poll of KEY_DECIDE finds it up.
  if (mask == KEY_DECIDE) m_bDecideHeld = down ? 1 : 0;
  if (mask == KEY_CANCEL) m_bCancelHeld = down ? 1 : 0;
  if (cursor) *cursor = m_ptCursor;
  return down ? 1 : 0;
}
