#include "scene/idle_redraw.h"

#include <string>

#include "app/core/app_base.h"
#include "app/core/idle_wait.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/backlog.h"
#include "scene/compose.h"
#include "scene/draw_bands.h"
#include "scene/msg_window.h"
#include "scene/recompose_memory.h"
#include "scene/scene_runner.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/sprite_effects.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "scene/weather.h"
#include "script/script_state.h"
#include "script/system_data.h"

int32_t g_bPartialRedraw = 1;

namespace {

// What the last recomposition of the frame sets drew; none after any other redraw.
Composition s_last;
bool s_haveLast = false;
// The rows the last recomposition drew, when it drew only some.
std::vector<RowBand> s_changedRows;
bool s_changedSome = false;

bool is_frame_set_kind(int8_t kind) { return kind != 8 && kind != -8 && kind != 24 && kind != 32; }

bool current_window_shown() {
  const CMsgWindow* w = CurrentMsgWindow();
  return w && w->m_cState == kWndShown;
}

void draw(CSprite* s) { DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1); }

bool system_sprite_shown() {
  for (auto& p : g_ppSprite)
    if (p->Shown() && p->m_cSystem != 0) return true;
  return false;
}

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

// Draws again only the rows that changed since the last recomposition, when nothing but the
// frame sets' own frames changed since then and nothing else drew on the screens (the scene
// epoch has not moved). Every row it draws comes out as a whole recomposition draws it; the
// others already hold that. False when the whole screen must be drawn.
bool redraw_changed_rows(Composition& next, const std::vector<CSprite*>& drawn) {
  if (!g_bPartialRedraw || !s_haveLast || drawn.empty() || s_last.epoch != next.epoch) return false;
  // Without a background that covers everything, each recomposition draws over the last one's
  // picture, and every row can change.
  if (!BackgroundOverwrites(drawn.front())) return false;
  // The raster wave moves every row; the weather and the backlog draw over everything; the
  // screens' present target is moved.
  const CQorBase* q = g_App.m_pQorBase;
  if (!q || q->m_nRasterState != 0) return false;
  if (IsLayerActive() != 0 || g_nPendState == PND_LOG || g_pVsPresent != g_pVsDisplay) return false;
  if (next.window && g_nTextSpeed == 3 && nothing_left_of_page()) return false;
  std::vector<RowBand> bands;
  if (!RowsToRecompose(s_last, next, &bands)) return false;
  if (!bands.empty()) {
    {
      DrawBandScope only(&bands);
      for (CSprite* s : drawn) draw(s);
      CopyInBands(g_pVsCompose, g_pVsDisplay);
    }
    redraw_text();
  } else {
    // Nothing moved: the frame sets still take their step, drawing no row.
    DrawBandScope none(&bands);
    for (CSprite* s : drawn) draw(s);
  }
  s_changedRows = std::move(bands);
  s_changedSome = true;
  s_last = std::move(next);
  return true;
}

int idle_redraw() {
  s_changedSome = false;
  CQorBase* q = g_App.m_pQorBase;
  if (!q || !g_pVsCompose || !g_pVsScene || !g_pVsDisplay) return 0;
  if (q->m_nTransitionMark != 0) return 0;
  bool frame_set = false;
  for (auto& p : g_ppSprite)
    if (p->Shown() && is_frame_set_kind(p->m_cKind)) frame_set = true;
  if (q->m_bFillPending == 1) return 0;
  if (!frame_set && q->m_nRasterState == 0 && IsLayerActive() == 0) return 0;

  const bool window_shown = current_window_shown();
  // The overlay copies the composition to the display as it finishes each row, when nothing is
  // drawn over the composition after the weather.
  VirtualScreen* const row_copy = g_bPartialRedraw ? g_pVsDisplay : nullptr;
  bool displayed = false;
  if (frame_set) {
    // The last normal sprite carries the scene, the raster wave and the weather along.
    std::vector<CSprite*> drawn;
    for (size_t i = 0; i < g_ppSprite.size(); ++i) {
      CSprite* s = g_ppSprite[i].get();
      if (s->Shown() && (i == 0 || s->m_cSystem == 0 || window_shown)) drawn.push_back(s);
    }
    SpriteTimeScope at(plat::time_ms());
    Composition next = PlanComposition(drawn, window_shown ? CurrentMsgWindow() : nullptr);
    next.epoch = g_nSceneEpoch;
    if (redraw_changed_rows(next, drawn)) return s_changedRows.empty() ? 0 : 1;
    {
      // The last normal sprite is the last one drawn: its completion of the scene ends with the
      // weather.
      WeatherRowCopy rows(drawn.empty() || drawn.back()->m_cSystem == 0 ? row_copy : nullptr);
      for (CSprite* s : drawn) draw(s);
      if (drawn.empty()) {
        VsFill(g_pVsCompose, RgbToColorref(g_crFill));
        draw_weather();
      }
      displayed = rows.Copied();
    }
    s_last = std::move(next);
    s_haveLast = !drawn.empty();
  } else {
    s_haveLast = false;
    const bool system_sprites = window_shown && system_sprite_shown();
    WeatherRowCopy rows(system_sprites ? nullptr : row_copy);
    if (q->m_nRasterState != 0)
      ApplyRasterKind(1);
    else
      VsCopyScreen(g_pVsScene, g_pVsCompose);
    draw_weather();
    if (system_sprites) draw_system_sprites();
    displayed = rows.Copied();
  }
  if (!displayed) VsCopyScreen(g_pVsCompose, g_pVsDisplay);
  redraw_text();
  return 1;
}

}  // namespace

const std::vector<RowBand>* IdleRedrawRows() { return s_changedSome ? &s_changedRows : nullptr; }

int RunSceneAction(CBuffer* display, CBuffer* scene) {
  const int32_t type = SceneHeadActionType();
  if (type == 0 || type == 1 || type == 2 || (type >= 71 && type <= 75)) return idle_redraw();
  s_changedSome = false;
  s_haveLast = false;
  if (type >= kFirstSpriteEffect && type <= kLastSpriteEffect) return RunSpriteEffect(display, scene);
  return 0;
}

void InstallSceneActionRunner() { g_pfnRunSceneAction = &RunSceneAction; }
