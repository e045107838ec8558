/*
 * Carries the cursor position to whatever reacts to it, once a pass. UpdateMsgHover takes the
 * position from UpdateMenuBarByCursor and stops there when the game window is not active;
 * otherwise the wait state picks the helpers that run. System buttons are drawn to the display
 * screen in every pass but presented only when their looks differ from s_lastLooks, while choices
 * and script buttons are redrawn only on a change.
 */
#include "scene/hover.h"

#include "app/core/present_rect.h"
#include "app/core/window.h"
#include "gfx/draw_rect.h"
#include "gfx/virtual_screen.h"
#include "scene/backlog.h"
#include "scene/choice.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/wait_state.h"
#include "script/system_data.h"

namespace {

// What the system buttons showed after the last pass; the looks are drawn every pass but only
// reach the window when this changes.
struct ButtonLooks {
  const CMsgWindow* window = nullptr;
  size_t count = 0;
  long under = -1;
  int under_look = -1;
  int auto_mode = -1;
  bool operator==(const ButtonLooks&) const = default;
};
ButtonLooks s_lastLooks;

void restore_indicator(const CMsgWindow* w, const CSprite& ind) {
  const int32_t x = SatSum(int64_t(w->m_sX) + ind.m_sX), y = SatSum(int64_t(w->m_sY) + ind.m_sY);
  const RECT r{x, y, SatSum(int64_t(x) + ind.m_sWidth), SatSum(int64_t(y) + ind.CellHeight())};
  if (r.right <= r.left || r.bottom <= r.top) return;
  RestoreScreenRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, g_pDisplayBits, g_pComposeBits);
  // Frame coordinates count from the frame image's own corner: with the window at 100, the frame
  // offset 10 and the indicator offset 50, the left edge is 150 on the screen and 150 - 110 = 40
  // in the frame.
  const int64_t fx = int64_t(w->m_sX) + w->m_Frame.m_sX, fy = int64_t(w->m_sY) + w->m_Frame.m_sY;
  if (w->m_Frame.Shown())
    RestoreWindowRect(RECT{SatSum(r.left - fx), SatSum(r.top - fy), SatSum(r.right - fx), SatSum(r.bottom - fy)},
                      g_pDisplayBits, r);
}

void hover_system_buttons(CMsgWindow* w, int32_t x, int32_t y) {
  long under = -1;
  for (size_t i = 0; i < w->m_Buttons.size(); ++i) {
    const CButtonSprite* b = w->m_Buttons[i].get();
    // No break here: where buttons overlap, the last in the list wins.
    if (b && b->m_cCell != kSysButtonHidden && PointInInclusive(SystemButtonRect(w, *b), x, y)) under = long(i);
  }
  const bool auto_on = g_bAutoMode == 1;
  RECT all{};
  int under_look = -1;
  for (size_t i = 0; i < w->m_Buttons.size(); ++i) {
    CButtonSprite* b = w->m_Buttons[i].get();
    // The button under the cursor is left for after the loop, so that an overlapping neighbour is
    // not drawn over it.
    if (!b || b->m_cCell == kSysButtonHidden || long(i) == under) continue;
    const RECT r = SystemButtonRect(w, *b);
    DrawWindowButton(b, r.left, r.top, auto_on && IsAutoModeButton(*b) ? 2 : 0, b->m_cCellsM1, kScrCompose, kScrDisplay);
    if (b->m_pIndicator && b->m_pIndicator->Shown()) restore_indicator(w, *b->m_pIndicator);
    UnionRect(&all, all, r);
  }
  if (under >= 0) {
    CButtonSprite* b = w->m_Buttons[size_t(under)].get();
    const RECT r = SystemButtonRect(w, *b);
    under_look = b->m_nPress == 2 || (auto_on && IsAutoModeButton(*b)) ? 2 : 1;
    DrawWindowButton(b, r.left, r.top, under_look, b->m_cCellsM1, kScrCompose, kScrDisplay);
    UnionRect(&all, all, r);
    if (CSprite* ind = b->m_pIndicator.get(); ind && ind->Shown()) {
      const int32_t ix = SatSum(int64_t(w->m_sX) + ind->m_sX), iy = SatSum(int64_t(w->m_sY) + ind->m_sY);
      DrawSprite(ind, ix, iy, g_pVsDisplay, 0, ind->m_cCellsM1, 255, 0, 1);
      UnionRect(&all, all, RECT{ix, iy, SatSum(int64_t(ix) + ind->m_sWidth), SatSum(int64_t(iy) + ind->CellHeight())});
    }
  }
  // Auto mode is compared too, because it changes the auto button's resting look while the cursor
  // stays still. The union covers every button drawn, so the one the cursor left is presented
  // along with the one it entered.
  const ButtonLooks now{w, w->m_Buttons.size(), under, under_look, auto_on ? 1 : 0};
  if (now == s_lastLooks) return;
  s_lastLooks = now;
  PresentRect(all.left, all.top, all.left, all.top, all.right - all.left, all.bottom - all.top, nullptr);
}

void hover_choices(CMsgWindow* w, int32_t x, int32_t y) {
  int32_t under = -1;
  for (int32_t i = 0; i < g_nChoiceCount && i < kMaxChoices; ++i)
    if (PointInInclusive(ChoiceRect(w, i), x, y)) {
      under = i;
      break;
    }
  if (under >= 0 && under != g_nChoiceHover) SelectChoice(w, g_nChoiceHover, under, nullptr);
  else if (under < 0 && g_nChoiceHover >= 0) SelectChoice(w, g_nChoiceHover, -1, nullptr);
}

void hover_script_buttons(int32_t x, int32_t y) {
  bool changed = false;
  for (size_t i = 0; i < g_ppButton.size(); ++i) {
    CButtonSprite* b = g_ppButton[i].get();
    if (!b || b->m_cCell == 3) continue;
    RECT r;
    const bool under = ScriptButtonRect(i, &r) && PointInInclusive(r, x, y);
    // A button in cell 2 under the cursor keeps its look and ends the loop: later buttons keep
    // theirs too, while changes already made to earlier ones are still redrawn below.
    if (under && b->m_cCell == 2) break;
    const int8_t look = under ? 1 : 0;
    if (b->m_cCell != look) {
      b->m_cCell = look;
      changed = true;
    }
  }
  if (changed) RedrawButtonLayer();
}

}  // namespace

void UpdateMsgHover() {
  int32_t x = 0, y = 0;
  if (!UpdateMenuBarByCursor(g_hWnd, &x, &y)) return;
  const uint32_t s = g_nPendState;
  CMsgWindow* w = CurrentMsgWindow();
  // Any other state resets the remembered looks to a null window, so the next text wait presents
  // the buttons even if they look the same.
  if ((s == PND_PROMPT || s == PND_FPROMPT || s == PND_SLCT) && w && w->m_cState == kWndShown)
    hover_system_buttons(w, x, y);
  else
    s_lastLooks = ButtonLooks{};
  if (s == PND_SLCT && w && w->m_cState != kWndHidden) hover_choices(w, x, y);
  if (s == PND_BTNSLCT) hover_script_buttons(x, y);
  if (s == PND_LOG) UpdateBacklogHover(POINT{x, y});
}
