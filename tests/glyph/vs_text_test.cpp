/*
 * Drives a virtual screen from font selection to drawn pixels, checking the resulting font fields
 * and the screen's bytes. Each test creates its own screen and releases it at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/core/app_base.h"
#include "gfx/anti_font.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"

namespace {

// Counts pixels with a nonzero colour byte, ignoring the fourth; this equals the drawn pixels only
// on a screen that starts black.
int changed(const VirtualScreen* vs) {
  int n = 0;
  for (size_t i = 0; i < vs->m_Pixels.size(); i += 4)
    if (vs->m_pcBits[i] | vs->m_pcBits[i + 1] | vs->m_pcBits[i + 2]) ++n;
  return n;
}

}  // namespace

TEST(ScreenText, AScreenDrawsItsGlyphsInItsColourButNeverAtTheRightOrBottomEdge) {
  VirtualScreen* vs = VsCreate();
  ASSERT_NE(vs, nullptr);
  InitScreenViews(nullptr, nullptr, &g_App.m_nUseMmx);
  VsSetFont(SJ("ＭＳ ゴシック").c_str(), vs, 24);
  EXPECT_EQ(vs->m_lf.lfHeight, 24);
  EXPECT_EQ(vs->m_lf.lfWeight, 400);
  EXPECT_EQ(vs->m_lf.lfCharSet, 128);
  EXPECT_GT(vs->m_tm.tmHeight, 0);
  EXPECT_GT(vs->m_nGlyphBufSize, 0);
  vs->m_crText = 0x0000FF;  // red
  std::string a = SJ("あ");
  VsDrawGlyph(a.c_str(), vs, 10, 10);
  ASSERT_NE(vs->m_pLastGlyph, nullptr);
  int drawn = changed(vs);
  EXPECT_GT(drawn, 20);
  // Only red was blended in.
  for (size_t i = 0; i < vs->m_Pixels.size(); i += 4) {
    EXPECT_EQ(vs->m_pcBits[i], 0);
    EXPECT_EQ(vs->m_pcBits[i + 1], 0);
  }
  // At 24 pixels, x 1270 or y 710 would cross the 1280x720 edge. The glyph is dropped whole, not
  // clipped, so the count stays.
  VsDrawGlyph(a.c_str(), vs, 1270, 10);
  VsDrawGlyph(a.c_str(), vs, 10, 710);
  EXPECT_EQ(changed(vs), drawn);
  VsRelease(vs);
}

TEST(ScreenText, TheFaceNameIsCutOnACharacterBoundary) {
  VirtualScreen* vs = VsCreate();
  ASSERT_NE(vs, nullptr);
  // 15 two-byte characters and a one-byte one before them: byte 31 would split a character.
  std::string face = "a" + SJ("ゴゴゴゴゴゴゴゴゴゴゴゴゴゴゴゴ");
  VsSetFont(face.c_str(), vs, 16);
  EXPECT_EQ(std::strlen(vs->m_lf.lfFaceName), 31u);
  // Sixteen characters take 32 bytes; 31 would keep half of the last, so 15 remain, 30 bytes.
  std::string longer = SJ("ゴゴゴゴゴゴゴゴゴゴゴゴゴゴゴゴ");
  VsSetFont(longer.c_str(), vs, 16);
  EXPECT_EQ(std::strlen(vs->m_lf.lfFaceName), 30u);
  VsRelease(vs);
}
