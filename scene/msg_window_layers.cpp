// Taking every window and system sprite off the picture when the player hides them, and
// bringing them back.
#include "app/core/present_rect.h"
#include "gfx/virtual_screen.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/typewriter.h"

namespace {

// Marks a system sprite as taken down; the mark keeps the composition from drawing it.
constexpr int8_t kTakenDown = static_cast<int8_t>(0x80);

void draw(CSprite* s, VirtualScreen* target) {
  DrawSprite(s, s->m_sX, s->m_sY, target, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
}

// The background, or black (and the weather on the composition screen) when it has no image.
void draw_background(VirtualScreen* target, bool weather) {
  CSprite* bg = SpriteAt(0);
  if (bg && bg->Shown()) {
    draw(bg, target);
    return;
  }
  VsFill(target, 0);
  if (target == g_pVsCompose && g_pVsScene) VsFill(g_pVsScene, 0);
  if (weather && g_pfnDrawPixLayer) g_pfnDrawPixLayer(target, 1);
}

void take_down() {
  draw_background(g_pVsCompose, true);
  for (size_t i = 1; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    if (!s->Shown()) continue;
    if (s->m_cSystem != 0) {
      s->m_cSystem = static_cast<int8_t>(s->m_cSystem | kTakenDown);
      continue;
    }
    draw(s, g_pVsCompose);
  }
  VsCopyScreen(g_pVsCompose, g_pVsPrevious);
  VsCopyScreen(g_pVsCompose, g_pVsDisplay);
}

// Normal sprites first: the last of them completes the scene onto the composition screen, and
// the system sprites go over that.
void draw_all(VirtualScreen* target) {
  draw_background(target, target == g_pVsCompose);
  for (size_t i = 1; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    s->m_cSystem = static_cast<int8_t>(s->m_cSystem & 0x7F);
    if (s->Shown() && s->m_cSystem == 0) draw(s, target);
  }
  for (size_t i = 1; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    if (s->Shown() && s->m_cSystem != 0) draw(s, target);
  }
}

void bring_back() {
  if (g_pVsCompose) draw_all(g_pVsCompose);
  if (g_pVsPrevious) draw_all(g_pVsPrevious);
  VsCopyScreen(g_pVsCompose, g_pVsDisplay);
  for (auto& w : g_ppMsgWindow)
    if (w->m_cState == kWndHidden) w->m_cState = kWndShown;
  if (CurrentMsgWindow()) PrintWindowText(nullptr, 0);
}

}  // namespace

void HideMsgLayer(int down) {
  if (!g_pVsCompose) return;
  if (down == 1) take_down();
  else bring_back();
}

int ShowHiddenWindows(int real_click) {
  bool noted = false;
  for (auto& w : g_ppMsgWindow) {
    if (w->m_cState == kWndShown) return 0;
    if (w->m_cState == kWndHidden) {
      if (!real_click) return 0;
      noted = true;
    }
  }
  if (!noted) return 0;
  HideMsgLayer(0);
  PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight, nullptr);
  return 1;
}
