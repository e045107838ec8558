// The button select: the script's graphical buttons pressed, chosen and redrawn.
#include <algorithm>

#include "app/core/present_rect.h"
#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "scene/choice.h"
#include "scene/compose.h"
#include "scene/msg_input.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/wait_state.h"

namespace {

// Cells 0 to 2 pick one of the three looks stacked in a button's image; 3 lies past them and marks
// a button that is neither drawn nor hit.
constexpr int8_t kButtonHidden = 3;
constexpr int8_t kButtonPressed = 2;


}  // namespace

bool ScriptButtonRect(size_t i, RECT* out) {
  if (i >= g_ppButton.size() || !g_ppButton[i]) return false;
  const CButtonSprite& b = *g_ppButton[i];
  // The image stacks three looks, so a height of 90 gives a hit area of 30 rows, y to y + 29. The
  // edges returned are inclusive, as PointInInclusive expects.
  const int32_t cell_h = b.m_sHeight / 3;
  if (b.m_sWidth <= 0 || cell_h <= 0) return false;
  *out = RECT{b.m_sX, b.m_sY, b.m_sX + b.m_sWidth - 1, b.m_sY + cell_h - 1};
  return true;
}

void RedrawButtonLayer() {
  if (!g_pVsDisplay || !g_pVsScene) return;
  VsCopyScreen(g_pVsScene, g_pVsDisplay);
  for (auto& p : g_ppSprite) {
    CSprite* s = p.get();
    if (!s || !s->Shown() || s->m_cSystem < 1) continue;  // int8: flags 1..127
    DrawSprite(s, s->m_sX, s->m_sY, g_pVsDisplay, s->m_cCell, s->m_cCellsM1, 255, 0, 1);
  }
  for (auto& p : g_ppButton) {
    CButtonSprite* b = p.get();
    if (!b || b->m_cCell == kButtonHidden) continue;
    // The hidden cell outlasts this pass: if the button is shown again later, its cell must also
    // be set anew before it is drawn or hit.
    if (!b->Shown()) {
      b->m_cCell = kButtonHidden;
      continue;
    }
    DrawSprite(b, b->m_sX, b->m_sY, g_pVsDisplay, b->m_cCell, 2, 255, 0, 1);
    DrawButtonCaption(*b, g_pVsDisplay);
  }
  PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight, nullptr);
}

int OnSelectButtonClick(int press_only) {
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  bool changed = false;
  int32_t hit = -1;
  // The loop runs on after a hit. Where buttons overlap, each one under the pointer takes the
  // pressed look, and the highest index, which is drawn last and so on top, becomes the answer.
  for (size_t i = 0; i < g_ppButton.size(); ++i) {
    CButtonSprite* b = g_ppButton[i].get();
    RECT r;
    if (!b || b->m_cCell == kButtonHidden || !b->Shown() || !ScriptButtonRect(i, &r)) continue;
    if (!PointInInclusive(r, x, y)) continue;
    if (b->m_cCell != kButtonPressed) changed = true;
    b->m_cCell = kButtonPressed;
    hit = int32_t(i);
  }
  // With press_only the look changes but the wait and "reg" stay as they are.
  if (!press_only && hit >= 0) {
    SetResultInt(hit);
    g_nPendState = 0;
  }
  if (changed) RedrawButtonLayer();
  return hit >= 0 ? 1 : 0;
}
