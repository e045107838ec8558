#include "scene/idle_redraw.h"

#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "scene/action_queue.h"
#include "scene/backlog.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

bool is_frame_set_kind(int8_t kind) { return kind != 8 && kind != -8 && kind != 24 && kind != 32; }

bool current_window_shown() {
  const CMsgWindow* w = CurrentMsgWindow();
  return w && w->m_cState == kWndShown;
}

void draw(CSprite* s) { DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1); }

void draw_system_sprites() {
  for (auto& p : g_ppSprite)
    if (p->Shown() && p->m_cSystem != 0) draw(p.get());
}

void draw_weather() {
  if (g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsCompose, 1);
}

// Nothing of the page is on the window yet: the page was just turned and the text of the
// whole-page speed is still to come. (At a wait the page text is there and is reprinted.)
bool nothing_left_of_page() { return g_nPendState == PND_MSGOUT && PageTextWithTyped().empty(); }

void redraw_text() {
  if (g_nPendState == PND_LOG) {
    DrawBacklogPage();
    return;
  }
  CMsgWindow* w = CurrentMsgWindow();
  if (!w || w->m_cState != kWndShown) return;
  if (g_nTextSpeed == 3 && nothing_left_of_page()) {
    w->Home();
    RedrawMsgWindow(w, kScrCompose, 0);
    if (!IsSkipping()) SceneContinueText();
    return;
  }
  // The page text and the part of the current text typed so far.
  PrintWindowText(nullptr, 0);
}

int idle_redraw() {
  CQorBase* q = g_App.m_pQorBase;
  if (!q || !g_pVsCompose || !g_pVsScene || !g_pVsDisplay) return 0;
  if (q->m_nTransitionMark != 0) return 0;
  bool frame_set = false;
  for (auto& p : g_ppSprite)
    if (p->Shown() && is_frame_set_kind(p->m_cKind)) frame_set = true;
  if (q->m_bFillPending == 1) return 0;
  if (!frame_set && q->m_nRasterState == 0 && !WeatherLayersActive()) return 0;

  const bool window_shown = current_window_shown();
  if (frame_set) {
    // The last normal sprite carries the scene, the raster wave and the weather along.
    bool drawn = false;
    for (size_t i = 0; i < g_ppSprite.size(); ++i) {
      CSprite* s = g_ppSprite[i].get();
      if (!s->Shown()) continue;
      if (i == 0 || s->m_cSystem == 0 || window_shown) {
        draw(s);
        drawn = true;
      }
    }
    if (!drawn) {
      VsFill(g_pVsCompose, RgbToColorref(g_crFill));
      draw_weather();
    }
  } else {
    if (q->m_nRasterState != 0)
      ApplyRasterKind(1);
    else
      VsCopyScreen(g_pVsScene, g_pVsCompose);
    draw_weather();
    if (window_shown) draw_system_sprites();
  }
  VsCopyScreen(g_pVsCompose, g_pVsDisplay);
  redraw_text();
  return 1;
}

// The sprite effects of `ef` and `efex` (39 to 70) run here once they are built.
int run_sprite_effect(CBuffer*, CBuffer*) { return 0; }

}  // namespace

bool WeatherLayersActive() { return false; }

int RunSceneAction(CBuffer* display, CBuffer* scene) {
  const int32_t type = SceneHeadActionType();
  if (type == 0 || type == 1 || type == 2 || (type >= 71 && type <= 75)) return idle_redraw();
  if (type >= 39 && type <= 70) return run_sprite_effect(display, scene);
  return 0;
}

void InstallSceneActionRunner() { g_pfnRunSceneAction = &RunSceneAction; }
