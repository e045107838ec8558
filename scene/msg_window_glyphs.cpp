// Message glyphs with their outline on the display screen, and the message font.
#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "script/system_data.h"

namespace {

// One cell in a colour of the screens' form (0x00BBGGRR), by the chosen text path.
void draw_cell(const char* cell, int64_t x, int64_t y, uint32_t colorref) {
  VirtualScreen* vs = g_pVsDisplay;
  // Far off the screen nothing can show; this also keeps the offsets inside 32 bits.
  if (x < -4096 || y < -4096 || x > 8192 || y > 8192) return;
  if (g_bAntiAliasText == 0) {
    if (vs->m_pFont) ScreenTextOut(*vs->m_pFont, vs->m_pcBits, int32_t(x), int32_t(y), cell, 2, colorref);
    return;
  }
  vs->m_crText = colorref;
  VsDrawGlyph(cell, vs, int32_t(x), int32_t(y));
}

}  // namespace

void DrawOutlinedChar(const char* cell, int32_t x, int32_t y) {
  if (!cell || !cell[0] || !g_pVsDisplay || !g_pVsDisplay->m_pcBits) return;
  const char pair[2] = {cell[0], cell[1]};
  const int32_t n = OutlineWidth(g_crOutline);
  // The dash joins its neighbour on the left: an outline there would show as a gap.
  const bool dash = static_cast<unsigned char>(pair[0]) == 0x81 && static_cast<unsigned char>(pair[1]) == 0x5C;
  if (n > 0) {
    const uint32_t outline = RgbToColorref(g_crOutline & 0xFFFFFF);
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t offsets[8][2] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
      for (const auto& o : offsets) {
        if (dash && o[0] < 0) continue;
        draw_cell(pair, int64_t(x) + o[0], int64_t(y) + o[1], outline);
      }
    }
  }
  draw_cell(pair, x, y, RgbToColorref(g_crText & 0xFFFFFF));
}

void DrawOutlinedCharInWindow(const char* cell) {
  const CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
  DrawOutlinedChar(cell, w->m_sX + w->m_sCurX, w->m_sY + w->m_sCurY);
}

int32_t SelectMessageFont(const std::string& face_sjis, int32_t size) {
  if (!g_pVsDisplay) return size;
  VsSetFont(face_sjis.c_str(), g_pVsDisplay, size);
  return g_AntiFont.Advance();
}
