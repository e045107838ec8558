/*
 * Builds the composition screen from the sprite and button tables, back to front, so that each
 * pass paints over the ones before it. DrawSprites first checks the table order, then draws the
 * passes and last calls the optional hooks for the overlay and the pix layer. DrawButtonCaption is
 * shared with the button select's own redraw and therefore takes its target screen as a parameter.
 * Colours are kept as RGB globals and converted where they are used.
 */
#include "scene/compose.h"

#include <cstdio>
#include <set>
#include <utility>

#include "app/core/app_base.h"
#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/trace.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"

uint32_t g_crFill = 0;
uint32_t g_crText = 0xFFFFFF;
uint32_t g_crOutline = 0;
OverlayOffFn g_pfnOverlayOff = nullptr;

namespace {

// Sprites already warned about, per sprite table: one box each, the repeats go to the log.
std::set<std::pair<uint32_t, size_t>> s_warned;

// System sprites are drawn in a later pass, so a normal sprite placed after one in the table still
// ends up beneath it. With sprite 3 a system sprite and 5 a normal one, the warning names 5. Index
// 0, the background, is left out.
void order_check() {
  bool system_seen = false;
  for (size_t i = 1; i < g_ppSprite.size(); ++i) {
    const CSprite* s = g_ppSprite[i].get();
    if (s->m_cSystem != 0) {
      system_seen = true;
      continue;
    }
    if (!system_seen) continue;
    // The table serial is part of the key, so a new table warns afresh for the same index.
    if (!s_warned.insert({g_nSpriteTableSerial, i}).second) {
      plat::trace("sprite-order", std::to_string(i));
      continue;
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "スプライトナンバー %zu より後のスプライトで通常スプライトを使用しています。\n"
                  "システムスプライトを指定してください。",
                  i);
    ShowWarning(SJ(text));
  }
}



}  // namespace

void DrawSprites() {
  if (!g_pVsCompose || !g_pVsScene) return;
  order_check();
  // Set by the background or a normal sprite only; system sprites and buttons do not keep the pix
  // layer from being drawn.
  bool completed = false;
  CSprite* bg = SpriteAt(0);
  if (bg && bg->Shown()) {
    DrawSprite(bg, bg->m_sX, bg->m_sY, g_pVsCompose, bg->m_cCell, bg->m_cCellsM1, 255, 1, 1);
    completed = true;
  } else {
    VsFill(g_pVsCompose, RgbToColorref(g_crFill));
    // The scene screen is filled too, because normal sprites pass through it and RedrawButtonLayer
    // later copies it as its base.
    VsFill(g_pVsScene, RgbToColorref(g_crFill));
  }
  for (size_t i = 1; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    if (!s->Shown() || s->m_cSystem != 0) continue;
    DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
    completed = true;
  }
  for (auto& p : g_ppSprite) {
    CSprite* s = p.get();
    if (!s->Shown() || s->m_cSystem <= 0) continue;
    DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
  }
  bool button_drawn = false;
  for (auto& p : g_ppButton) {
    CButtonSprite* b = p.get();
    if (!b->Shown() || b->m_cCell == 3) continue;
    // A full recomposition returns a pressed button to its first look; hidden ones were skipped
    // above and keep cell 3.
    b->m_cCell = 0;
    DrawSprite(b, b->m_sX, b->m_sY, g_pVsCompose, 0, 2, 255, 0, 1);
    DrawButtonCaption(*b, g_pVsCompose);
    button_drawn = true;
  }
  if (button_drawn && g_pfnOverlayOff) g_pfnOverlayOff();
  if (!completed && g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsCompose, 1);
}

void DrawButtonCaption(const CButtonSprite& b, VirtualScreen* target) {
  if (b.m_szCaption.empty() || !target) return;
  const int32_t x = int32_t(b.m_sX) + b.m_sCapX, y = int32_t(b.m_sY) + b.m_sCapY;
  // An outline of 0x02FF0000 means width 2 in red, so the copies lie 2 pixels off. At width 0 all
  // eight fall exactly beneath the text.
  const int32_t ow = int32_t(g_crOutline >> 24);
  const uint32_t oc = RgbToColorref(g_crOutline & 0xFFFFFF);
  const int32_t n = int32_t(b.m_szCaption.size());
  static const int kDir[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (const auto& d : kDir)
    g_AntiFont.DrawString(b.m_szCaption.c_str(), x + d[0] * ow, target->m_pcBits, oc, y + d[1] * ow, n);
  g_AntiFont.DrawString(b.m_szCaption.c_str(), x, target->m_pcBits, RgbToColorref(g_crText), y, n);
}
