// Outlined message glyphs: the eight offsets per pixel of outline width, in their order, the
// dash without its left side, and the two text paths for the at-sign cells.
#include <cstring>

#include "gfx/anti_font.h"
#include "script/system_data.h"
#include "tests/window/window_fixture.h"

namespace {

class Outline : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    g_nFontSize = 24;
    g_nFontWidth = SelectMessageFont(SJ("ＭＳ ゴシック"), 24);
    ref = VsCreate();
    ASSERT_NE(ref, nullptr);
    Fill(g_pVsDisplay, 0, 0, 0, 255);
    Fill(ref, 0, 0, 0, 255);
  }
  void TearDown() override {
    VsRelease(ref);
    g_bAntiAliasText = 1;
    WindowTest::TearDown();
  }
  // One cell drawn on the reference screen the way the engine's two text paths draw it.
  void RefCell(const std::string& cell, int x, int y, uint32_t colorref, bool aa) {
    if (aa) {
      ref->m_crText = colorref;
      VsDrawGlyph(cell.c_str(), ref, x, y);
    } else {
      ScreenTextOut(*g_pVsDisplay->m_pFont, ref->m_pcBits, x, y, cell.c_str(), 2, colorref);
    }
  }
  bool SameAsRef() const { return std::memcmp(g_pVsDisplay->m_pcBits, ref->m_pcBits, size_t(1280) * 720 * 4) == 0; }
  static bool Blank(const VirtualScreen* vs) {
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4)
      if (vs->m_pcBits[i] | vs->m_pcBits[i + 1] | vs->m_pcBits[i + 2]) return false;
    return true;
  }
  VirtualScreen* ref = nullptr;
};

}  // namespace

TEST_F(Outline, TheFontIsTheDisplayScreensAndItsAdvanceIsMeasured) {
  EXPECT_EQ(g_pVsDisplay->m_lf.lfHeight, 24);
  EXPECT_NE(g_pVsDisplay->m_pFont, nullptr);
  EXPECT_EQ(g_nFontWidth, g_AntiFont.Advance());
  EXPECT_GT(g_nFontWidth, 24);
  // The font command goes the same way.
  ASSERT_TRUE(Script("fnt(32,0xFFFFFF,0,0)\n"));
  EXPECT_EQ(g_pVsDisplay->m_lf.lfHeight, 32);
  EXPECT_EQ(g_nFontWidth, g_AntiFont.Advance());
}

TEST_F(Outline, EightOffsetsPerWidthInOrderThenTheCharacter) {
  // The order of the offsets for one step i of the outline.
  const int order[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}};
  struct Case {
    const char* ch;
    int width;
    bool aa;
  };
  const Case cases[] = {{"あ", 1, true}, {"あ", 2, true}, {"―", 1, true}, {"―", 2, true}, {"漢", 0, true},
                        {"あ", 2, false}, {"―", 1, false}, {"漢", 0, false}};
  for (const Case& c : cases) {
    g_bAntiAliasText = c.aa ? 1 : 0;
    g_crText = 0xFF2010;                                  // red text
    g_crOutline = (uint32_t(c.width) << 24) | 0x0030F0;  // blue outline
    Fill(g_pVsDisplay, 0, 0, 0, 255);
    Fill(ref, 0, 0, 0, 255);
    const std::string cell = SJ(c.ch);
    const bool dash = cell == "\x81\x5C";
    for (int i = 1; i <= c.width; ++i)
      for (const auto& o : order) {
        if (dash && o[0] < 0) continue;
        RefCell(cell, 200 + o[0] * i, 100 + o[1] * i, 0xF03000, c.aa);
      }
    RefCell(cell, 200, 100, 0x1020FF, c.aa);
    ASSERT_FALSE(Blank(ref)) << c.ch;
    DrawOutlinedChar(cell.c_str(), 200, 100);
    EXPECT_TRUE(SameAsRef()) << c.ch << " width " << c.width << (c.aa ? " anti-aliased" : " plain");
  }
}

TEST_F(Outline, TheDashHasNoOutlineToItsLeft) {
  g_crOutline = (2u << 24) | 0x0000FF;
  g_crText = 0xFF0000;
  DrawOutlinedChar(SJ("―").c_str(), 300, 200);
  // Whatever the font, no outline pixel may lie left of the character's own leftmost pixel.
  int text_left = 1280, outline_left = 1280;
  for (int y = 150; y < 260; ++y)
    for (int x = 250; x < 360; ++x) {
      const uint8_t* p = Px(g_pVsDisplay, x, y);
      if (p[2] > 0 && x < text_left) text_left = x;
      if (p[0] > 0 && p[2] == 0 && x < outline_left) outline_left = x;
    }
  ASSERT_LT(text_left, 1280);
  EXPECT_GE(outline_left, text_left);
}

TEST_F(Outline, AnAtSignAndADigitAreOneSpecialGlyphOnlyWhenAntiAliased) {
  g_crOutline = 0;
  g_crText = 0xFFFFFF;
  // Anti-aliased: the special glyph, which is not what "@0" draws; plain: the two characters.
  g_bAntiAliasText = 1;
  DrawOutlinedChar("@1", 100, 100);
  RefCell("@1", 100, 100, 0xFFFFFF, true);
  EXPECT_TRUE(SameAsRef());
  Fill(ref, 0, 0, 0, 255);
  RefCell("@0", 100, 100, 0xFFFFFF, true);
  EXPECT_FALSE(SameAsRef());

  Fill(g_pVsDisplay, 0, 0, 0, 255);
  Fill(ref, 0, 0, 0, 255);
  g_bAntiAliasText = 0;
  DrawOutlinedChar("@1", 100, 100);
  ScreenTextOut(*g_pVsDisplay->m_pFont, ref->m_pcBits, 100, 100, "@", 1, 0xFFFFFF);
  ASSERT_FALSE(Blank(ref));
  EXPECT_FALSE(SameAsRef());  // more than the at sign
  ScreenTextOut(*g_pVsDisplay->m_pFont, ref->m_pcBits, 100, 100, "@1", 2, 0xFFFFFF);
  EXPECT_TRUE(SameAsRef());
}

TEST_F(Outline, InTheWindowTheCellGoesAtTheWindowPlusItsCursor) {
  ASSERT_TRUE(Script("wnd(1)\nwnd(0,POS,300,400)\nwnd(0,TXT,40,30,0,0,3,20)\n"));
  g_crOutline = (1u << 24) | 0x00FF00;
  DrawOutlinedCharInWindow(SJ("あ").c_str());
  DrawOutlinedChar(SJ("あ").c_str(), 340, 430);  // the same place drawn again changes nothing new
  Fill(ref, 0, 0, 0, 255);
  const std::string a = SJ("あ");
  const int order[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {-1, 0}, {1, 0}, {0, -1}};
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& o : order) RefCell(a, 340 + o[0], 430 + o[1], 0x00FF00, true);
    RefCell(a, 340, 430, 0xFFFFFF, true);
  }
  EXPECT_TRUE(SameAsRef());
  // Without a current window nothing is drawn.
  g_nCurMsgWindow = -1;
  Fill(g_pVsDisplay, 0, 0, 0, 255);
  DrawOutlinedCharInWindow(a.c_str());
  EXPECT_TRUE(Blank(g_pVsDisplay));
}
