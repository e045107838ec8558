#include <cstring>

#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"

void VsSetFont(const char* face, VirtualScreen* vs, int32_t height) {
  if (!vs) return;
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWidth = 0;
  lf.lfWeight = 400;
  lf.lfCharSet = 128;
  // At most 31 bytes of the name, never half a two-byte character.
  size_t n = 0, len = face ? std::strlen(face) : 0;
  while (n < len) {
    size_t step = plat::is_sjis_lead(static_cast<unsigned char>(face[n])) ? 2 : 1;
    if (n + step > 31 || n + step > len) break;
    n += step;
  }
  if (n) std::memcpy(lf.lfFaceName, face, n);
  lf.lfFaceName[n] = '\0';
  vs->m_pFont = plat::Font::Create(lf);
  vs->m_lf = lf;
  if (vs->m_pFont) vs->m_tm = vs->m_pFont->Metrics();
  g_AntiFont.SetFont(lf, vs->m_pFont.get());
  // Room for ten glyphs of the filled square, for the plain text path of the typewriter.
  uint32_t square = vs->m_pFont ? vs->m_pFont->GlyphOutline(0x81A1, GGO_GRAY4_BITMAP, nullptr, 0, nullptr) : 0;
  vs->m_nGlyphBufSize = static_cast<int32_t>(square) * 10;
}

void VsDrawGlyph(const char* two_bytes, VirtualScreen* vs, int32_t x, int32_t y) {
  if (!vs || !vs->m_pcBits || !two_bytes) return;
  vs->m_pLastGlyph = g_AntiFont.DrawGlyph(two_bytes, vs->m_pcBits, vs->m_crText, x, y);
}
