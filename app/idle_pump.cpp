// The main loop's wait while nothing is due (see app/core/idle_wait.h).
#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/idle_wait.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "gfx/draw_rect.h"
#include "platform/input.h"
#include "platform/window.h"

namespace {
// Longer than a refresh period: the refresh always comes first.
constexpr int64_t kLongestWait = 1000;
}  // namespace

uint32_t CQorBase::IdleWaitMs(uint32_t now) {
  // A message handled since the last frame (this pass's among them) may have changed anything.
  if (!g_bIdleWait || !m_bQuietFrame || !g_pfnSceneIdle || plat::messages_handled() != m_nMessagesSeen) return 0;
  // Without an active window the pacing sleeps 30 ms anyway; a modal screen runs its own loop.
  if (!plat::get_active_window() || g_App.m_nAppState != APP_ACTIVE || m_bInModal) return 0;
  if (CKeyManager* k = m_pKeyManager) {
    if (k->m_bDecideHeld || k->m_bCancelHeld || k->m_nWheel != 0 || k->m_Mouse.Moving()) return 0;
  }
  // A held key or button is read every pass; a change not shown yet is shown on the next.
  if (plat::any_input_down() || plat::window_has_changes(m_hWnd)) return 0;
  if (g_App.m_pDrawRect && !g_App.m_pDrawRect->Empty()) return 0;
  const int64_t scene = g_pfnSceneIdle(now);
  if (scene < 0) return 0;
  const int64_t refresh = static_cast<int32_t>(m_dwLastTick33 + 33 - now);
  // Woken one pass before the earlier of the two, so that the pass it falls in runs as the
  // 1-ms pacing runs it, whichever way the gate stands.
  const int64_t wait = std::min({scene, refresh, kLongestWait}) - 1;
  return wait >= 2 ? static_cast<uint32_t>(wait) : 0;
}
