// The script's screen transitions, fades to and from black or white, and the raster wave.
#include <string>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "archive/arc.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/msg_window.h"
#include "scene/raster.h"
#include "scene/refresh.h"
#include "scene/sprite.h"
#include "scene/trans_runner.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/script_state.h"

namespace {

int32_t or_default(int32_t v, int32_t d) { return v > 0 ? v : d; }

// The `ud` kind's action type (5, the cut, for every kind not listed).
int32_t transition_type(int32_t kind) {
  if (kind == 1) return 6;
  if (kind == 2) return 7;
  if (kind >= 10 && kind <= 13) return kind - 1;
  if (kind >= 15 && kind <= 18) return kind - 2;
  if (kind >= 19 && kind <= 39) return kind - 2;
  return 5;
}

// Every shown window leaves the display for the fade; the next text brings it back.
void take_shown_windows_down() {
  for (auto& p : g_ppMsgWindow) {
    CMsgWindow* w = p.get();
    if (!w || w->m_cState != kWndShown) continue;
    const RECT r = w->Rect();
    VsCopyRect(r.left, r.top, r.right - 1, r.bottom - 1, r.left, r.top, g_pVsCompose, g_pVsDisplay);
    PresentRect(r);
    w->m_cState = kWndDefined;
  }
}

void fade(int32_t type, bool white_first) {
  DrawSprites();
  take_shown_windows_down();
  if (white_first) VsFill(g_pVsDisplay, 0xFFFFFF);
  ClearSceneActions();
  SetSceneAction(type, or_default(ArgInt(0), 1000), static_cast<int32_t>(plat::time_ms()));
  StartEffectWait();
}

}  // namespace

void StartEffectWait() {
  g_nPendState = PND_EFFECT;
  CmdSaveDisable();
  CmdLoadDisable();
}

void CmdBout() { fade(71, false); }
void CmdBin() { fade(72, false); }
void CmdWout() { fade(73, false); }
void CmdWin() { fade(74, true); }

void CmdUd() {
  const int32_t kind = ArgInt(0);
  const int32_t t = static_cast<int32_t>(plat::time_ms());
  if (kind == 0) {
    DrawSprites();
    SetSceneAction(5, 0, 0, 1280, 720);
    StartEffectWait();
    return;
  }
  // The old picture goes to the previous and display screens, the new one is drawn.
  VsCopyScreen(g_pVsScene, g_pVsPrevious);
  VsCopyScreen(g_pVsScene, g_pVsDisplay);
  DrawSprites();
  const int32_t type = transition_type(kind);
  int32_t p5 = 0, p6 = 0;
  if (type == 7) {
    // The mask's name with ".msk" fits the 32-byte name field.
    std::string name = g_anArgType[1] == '$' ? ArgText(1) : "";
    if (name.size() > 27) name.resize(27);
    CSprite* mask = RuleMaskSprite();
    if (name.empty() || !LoadGraphic(mask, name + ".msk", 6, g_pArcGrp, 0, 0)) mask->m_Pixels.clear();
    p5 = or_default(ArgInt(2), 1000);
    p6 = t;
  } else if (type >= 9 && type <= 16) {
    p5 = or_default(ArgInt(1), 12);
  } else if (type != 5) {
    p5 = or_default(ArgInt(1), 1000);
    p6 = t;
  }
  SetSceneAction(type, 0, 0, 1280, 720, p5, p6);
  // The windows come back with the next text.
  for (auto& w : g_ppMsgWindow)
    if (w) w->m_cState = kWndDefined;
  StartEffectWait();
}

void CmdRaster() {
  CQorBase* q = g_App.m_pQorBase;
  if (!q) return;
  const int32_t kind = ArgInt(0);
  if (kind != 0) {
    q->m_nRasterState = 1;
    if (kind >= 1 && kind <= 3) q->m_nRasterKind = kind - 1;
    return;
  }
  q->m_nRasterState = 3;
  if (IsSkipping()) g_nWaveAmp = g_nWavePhase = 0;
  if (g_ppSprite.empty() || !g_ppSprite[0] || g_ppSprite[0]->m_Pixels.empty()) {
    g_nWaveAmp = g_nWavePhase = 0;
    return;
  }
  // Wait for the wave to settle, refreshing as the frame would.
  for (int refreshes = 0; refreshes < 150 && q->m_nRasterState != 0;) {
    if (!g_App.PumpModal()) break;
    uint32_t now = plat::time_ms();
    if (now - q->m_dwLastTick33 > 32) {
      q->m_dwLastTick33 = now;
      RefreshScreen();
      PresentScreen();
      ++refreshes;
    }
  }
}
