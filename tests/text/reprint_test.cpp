// Printing a page again: the page text as line waits and page ends leave it, with the part of
// the text being typed, and the cursor where typing left it.
#include "text_fixture.h"

#include "app/core/present_rect.h"

namespace {

using ReprintTest = TextTest;

TEST_F(ReprintTest, ThePageReprintedLeavesTheCursorWhereTypingDid) {
  struct Case {
    const char* name;
    std::vector<const char*> texts;  // typed one after another on one page
    const char* page;
  } cases[] = {
      {"two texts", {"あいうえおかきくけこさしすせそたちつてとなにぬねの", "はひふ"},
       "あいうえおかきくけこさしすせそたちつてとなにぬねの\\nはひふ\\n"},
      {"line waits and new lines", {"一\\n二三", "四"}, "一\\n二三\\n四\\n"},
      {"a label first", {"[名]「あい」"}, "[名]「あい」\\n"},
      {"special glyphs", {"@1あ@2"}, "@1あ@2\\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMsgWindow* w = MakeWindow(24, 6);
    g_pszPageText.clear();
    for (const char* t : c.texts) {
      g_nMsgMode = MSG_PAGE;
      g_nPendState = 0;
      StartText(t);
      if (std::string(t)[0] == '[') g_szSpeakerName = SJ("名");
      Frame();
      ASSERT_EQ(g_nPendState, PND_PROMPT);
    }
    EXPECT_EQ(g_pszPageText, SJ(c.page));
    // The line counter starts again with each text; the place is what must agree.
    const int32_t x = w->m_sCurX, y = w->m_sCurY;
    w->m_sCurX = w->m_sCurY = 999;
    PrintWindowText(nullptr, 1);
    EXPECT_EQ(w->m_sCurX, x);
    EXPECT_EQ(w->m_sCurY, y);
    g_ppMsgWindow.clear();
  }
}

TEST_F(ReprintTest, WhileTypingTheReprintTakesTheTypedPart) {
  CMsgWindow* w = MakeWindow();
  g_pszPageText = SJ("前\\p");
  w->m_sCurX += kFont;  // where the page's first cell left it
  g_nTextSpeed = 0;
  StartText("あいうえ");
  g_dwLastCharTime = plat::time_ms() - 1000;
  FramesFor(90);  // two cells
  EXPECT_EQ(PageTextWithTyped(), SJ("前\\pあい"));
  const int32_t x = w->m_sCurX;
  PrintWindowText(nullptr, 0);
  EXPECT_EQ(w->m_sCurX, x);
  // Once the text has ended its part is in the page text and not counted twice.
  g_nMsgMode = MSG_PAGE;
  Frame();
  EXPECT_EQ(PageTextWithTyped(), SJ("前\\pあいうえ\\n"));
}

TEST_F(ReprintTest, AGivenTextIsPrintedInsteadOfThePage) {
  CMsgWindow* w = MakeWindow();
  g_pszPageText = SJ("あいうえお");
  PrintWindowText(SJ("あ").c_str(), 0);
  EXPECT_EQ(w->m_cColumn, 1);
  // No current window: nothing to print into.
  g_nCurMsgWindow = -1;
  PrintWindowText(nullptr, 1);
  EXPECT_EQ(w->m_cColumn, 1);
}

TEST_F(ReprintTest, TheNameLabelInTheBoxOrInline) {
  CMsgWindow* w = MakeWindow();
  w->m_sCurY = 70;
  // In the box the cursor stands a line above home, so that the text that follows starts there.
  DrawNameLabel(SJ("花子"), w, nullptr, 1, 1);
  EXPECT_EQ(w->m_sCurY, 10 - kFont);
  EXPECT_EQ(w->m_cLine, -1);
  EXPECT_EQ(w->m_sCurX, 20);
  // Inline the name is typed in 【】 on the first line.
  DrawNameLabel(SJ("花子"), w, nullptr, 1, 0);
  EXPECT_EQ(w->m_sCurY, 10);
  EXPECT_EQ(w->m_cColumn, 4);
  // Without the home flag the line stays; a hidden window is shown first.
  w->m_sCurY = 58;
  w->m_cState = kWndHidden;
  CUBitBlt col;
  DrawNameLabel(SJ("花子"), w, &col, 0, 0);
  EXPECT_EQ(w->m_sCurY, 58);
  EXPECT_EQ(w->m_cState, kWndShown);
  EXPECT_FALSE(col.Empty());
  col.Reset();
  // A name longer than its field is cut on a character boundary; nothing is read past it.
  DrawNameLabel(std::string(100, '\x82'), w, nullptr, 1, 0);
  EXPECT_EQ(w->m_cLine, 1);
}

}  // namespace
