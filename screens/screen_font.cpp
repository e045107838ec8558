/*
 * Lends the display screen and the glyph renderer one font between Select and Restore, holding the
 * replaced font and description meanwhile. The two calls pair up through m_bSelected, so a second
 * Restore does nothing.
 */
#include "screens/screen_font.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"

void CScreenFont::Select(VirtualScreen* display, int32_t height, const LOGFONTA* desc) {
  // Undoes an earlier selection first, or the description saved next would be this class's own.
  Restore();
  m_lfSaved = g_AntiFont.Font();
  LOGFONTA lf = desc ? *desc : m_lfSaved;
  lf.lfHeight = height;
  static const std::string face = SJ("ＭＳ ゴシック");
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  std::memcpy(lf.lfFaceName, face.data(), std::min(face.size(), sizeof lf.lfFaceName - 1));
  std::unique_ptr<plat::Font> font = plat::Font::Create(lf);
  m_pScreen = display;
  if (display) {
    m_pReplaced = std::move(display->m_pFont);
    display->m_pFont = std::move(font);
  }
  g_AntiFont.SetFont(lf, display ? display->m_pFont.get() : font.get());
  m_bSelected = true;
}

void CScreenFont::Restore() {
  if (!m_bSelected) return;
  m_bSelected = false;
  // The old font must be back before the renderer is handed its pointer below.
  if (m_pScreen) m_pScreen->m_pFont = std::move(m_pReplaced);
  LOGFONTA lf = m_lfSaved;
  lf.lfHeight /= 4;
  g_AntiFont.SetFont(lf, m_pScreen ? m_pScreen->m_pFont.get() : nullptr);
  m_pScreen = nullptr;
}
