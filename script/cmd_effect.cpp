// The script's sprite effects (ef, efex), a frame set's sequence (anmnum), the weather
// particles (fall) and the scrolling overlay (filter). The commands only fill the scene action
// queue, the wait state and the layers; the refresh runs them.
#include <cstdint>
#include <string>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/qor_base.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/refresh.h"
#include "scene/sprite.h"
#include "scene/sprite_commands.h"
#include "scene/wait_state.h"
#include "scene/weather.h"
#include "script/commands.h"
#include "script/script_state.h"

namespace {

constexpr int32_t kDefaultMs = 1000;
constexpr uint32_t kSkipKey = 128;

// Argument n, counted from 1.
int32_t arg(int n) { return ArgInt(n - 1); }
std::string text(int n) { return g_anArgType[n - 1] == '$' ? std::string(ArgText(n - 1)) : std::string(); }
int32_t ms_or_default(int32_t ms) { return ms > 0 ? ms : kDefaultMs; }

// A target x as the sprite's anchor places it: its centre or its right edge at x.
int32_t anchored(const CSprite* s, int32_t x) {
  if (!s) return x;
  if (s->m_cAnchor == 1) return int32_t(int64_t(x) - s->m_sWidth / 2);
  if (s->m_cAnchor == 2) return int32_t(int64_t(x) - s->m_sWidth);
  return x;
}

// The ef kind's action type; 0 for the kinds that queue nothing.
int32_t ef_type(int32_t kind) {
  if (kind >= 1 && kind <= 9) return 38 + kind;
  if (kind == 11 || kind == 12) return 37 + kind;
  if (kind == 16 || kind == 17) return 34 + kind;
  if (kind == 18 || kind == 19) return 34 + kind;
  if (kind >= 20 && kind <= 28) return 34 + kind;
  if (kind == 29) return 63;
  if (kind == 30) return 64;
  return 0;
}

// Whether the effect may run on sprite i: one of the table, or the whole picture (-1) for the
// shakes, quakes and zooms; the slanted wipe takes no sprite.
bool effect_target_ok(int32_t type, int32_t i) {
  if (type == 62) return true;
  if (i == -1) return type >= 48 && type <= 63;
  return SpriteAt(i) != nullptr;
}

// Every window leaves the picture for the effect; the next text brings them back.
void hide_windows_for_effect() {
  for (auto& w : g_ppMsgWindow)
    if (w) w->m_cState = kWndDefined;
  if (CQorBase* q = g_App.m_pQorBase) q->m_bWindowsHiddenByEf = 1;
}

// Queues the ef kind's action; false when it queues nothing.
bool queue_ef(int32_t kind, int32_t type) {
  const int32_t i = arg(1);
  if (!type || !effect_target_ok(type, i)) return false;
  const int32_t d = ms_or_default(arg(6));
  const int32_t t = static_cast<int32_t>(plat::time_ms());
  if (kind == 6) ShowCharSprite(i, text(5), arg(7), arg(8), 0, 0);
  if (kind == 8) ShowCharSprite(i, text(5), arg(3), arg(4), 0, 0);
  const CSprite* s = SpriteAt(i);
  const int32_t x = s ? s->m_sX : 0, y = s ? s->m_sY : 0;
  if (kind >= 1 && kind <= 4) {
    SetSceneAction(type, i, anchored(s, arg(3)), arg(4), arg(5), d, t);
  } else if (kind >= 5 && kind <= 7) {
    const int32_t tx = anchored(s, arg(3));
    SetSceneAction(type, i, x, y, int32_t(int64_t(tx) - x), int32_t(int64_t(arg(4)) - y), d, t);
  } else if (kind == 8 || kind == 9) {
    SetSceneAction(type, i, x, y, arg(7), 0, d, t);
  } else if (kind == 18 || kind == 19 || kind == 29) {
    SetSceneAction(type, i, arg(3), arg(4), arg(5) / 33, arg(5), t);
  } else if (kind == 30) {
    int64_t cx = arg(3);
    if (s && s->m_cAnchor == 1) cx += s->m_sWidth / 2;
    else if (s && s->m_cAnchor == 2) cx += s->m_sWidth;
    SetSceneAction(type, i, int32_t(cx), arg(4), d, t, arg(5));
  } else {
    SetSceneAction(type, i);
  }
  return true;
}

// The sequence switch of a frame set waits until the frame shown is the new sequence's first,
// so that the switch is seamless: the refresh goes on meanwhile.
void wait_for_frame(CSprite* s, uint16_t n) {
  CQorBase* q = g_App.m_pQorBase;
  const int32_t first = GetSequenceItem(s, n, 0);
  for (int refreshes = 0; refreshes < 150;) {
    if (!g_App.PumpModal() || q->m_bAbortStep == 1) return;
    if (q->m_pKeyManager && q->m_pKeyManager->IsDown(kSkipKey)) return;
    if (GetSequenceItem(s, s->m_wCurSeq, s->m_wCurStep) == first) return;
    const uint32_t now = plat::time_ms();
    if (now - q->m_dwLastTick33 > 63) {
      q->m_dwLastTick33 = now;
      RefreshScreen();
      PresentScreen();
      ++refreshes;
    }
  }
}

}  // namespace

void CmdEf() {
  const int32_t kind = arg(2);
  const bool queued = queue_ef(kind, ef_type(kind));
  if ((kind >= 11 && kind <= 19) || kind == 29) {
    // The shakes and quakes keep the text on the picture.
    if (CMsgWindow* w = CurrentMsgWindow()) w->m_cState = kWndShown;
  } else {
    hide_windows_for_effect();
  }
  // A kind that queued nothing has nothing to wait for.
  if (queued) StartEffectWait();
}

void CmdEfex() {
  const int32_t i = arg(1), kind = arg(2);
  const int32_t t = static_cast<int32_t>(plat::time_ms());
  bool queued = false;
  if (kind >= 1 && kind <= 3) {
    // The batch takes the head and keeps the slides queued beside it.
    AddSceneAction(64 + kind, ms_or_default(arg(3)), t);
    queued = true;
  } else if (kind >= 11 && kind <= 13 && SpriteAt(i)) {
    if (kind == 12) ShowCharSprite(i, text(5), arg(6), arg(7), 0, 0);
    const CSprite* s = SpriteAt(i);
    const int32_t tx = kind == 11 && arg(3) == kPosNon ? s->m_sX : anchored(s, arg(3));
    AddSceneAction(57 + kind, i, s->m_sX, s->m_sY, tx, arg(4));
  }
  if (kind > 10) return;
  hide_windows_for_effect();
  if (queued) StartEffectWait();
}

void CmdAnmnum() {
  CSprite* s = SpriteAt(arg(1));
  if (!s || (s->m_cKind != 1 && s->m_cKind != 3)) return;
  // Limited to the last group, compared as 16-bit unsigned words.
  uint16_t n = static_cast<uint16_t>(arg(2));
  if (s->m_wGroups == 0) n = 0;
  else if (n > uint16_t(s->m_wGroups - 1)) n = uint16_t(s->m_wGroups - 1);
  if (n == s->m_wCurSeq) return;
  CQorBase* q = g_App.m_pQorBase;
  if (q && !IsSkipping() && q->m_bFillPending != 1) wait_for_frame(s, n);
  s->m_wCurSeq = n;
  s->m_wCurStep = 0;
}

void CmdFall() {
  const int32_t kind = arg(1);
  if (kind >= 1 && kind <= 3) {
    g_PixLayer.m_nKind = kind - 1;
    g_PixLayer.m_nReserved = 3;
    g_PixLayer.m_nState = kLayerOn;
    g_PixLayer.m_nAlpha = 255;
    g_PixLayer.SetSizes();
    g_PixLayer.ResetFrames();
  } else if (kind == 0 && g_PixLayer.m_nState == kLayerOn) {
    g_PixLayer.m_nState = kLayerFading;
  }
}

void CmdFilter() {
  const int32_t kind = arg(1);
  if (kind == 0) {
    if (g_PixFrLayer.m_nState == kLayerOn) g_PixFrLayer.m_nState = kLayerFading;
    return;
  }
  g_PixFrLayer.m_nDx = arg(3);
  g_PixFrLayer.m_nDy = arg(4);
  if (kind == 1) g_PixFrLayer.Load(text(2));
}
