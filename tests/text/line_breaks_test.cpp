// Japanese line breaking: the character sets, the wrap rule after a cell, and what it gives when
// the typewriter, the instant print and the backlog measurement run over real lines.
#include "text_fixture.h"

namespace {

using LineBreakTest = TextTest;

uint32_t Code(const char* utf8) {
  const std::string s = SJ(utf8);
  return CellCode(s.c_str(), s.size());
}

TEST_F(LineBreakTest, TheCharacterSets) {
  for (const char* c : {"　", "、", "。", "，", "．", "・", "：", "？", "！", "ヽ", "々", "―", "～", "）", "」", "』", "】"})
    EXPECT_TRUE(IsHangingPunct(Code(c))) << c;
  for (const char* c : {"あ", "「", "『", "（", "ー", "…"}) EXPECT_FALSE(IsHangingPunct(Code(c))) << c;
  for (const char* c : {"々", "ー", "…", "ぁ", "っ", "ゃ", "ゎ", "ァ", "ッ", "ョ", "ヮ", "ヵ", "ヶ"})
    EXPECT_TRUE(IsConditionalHanger(Code(c))) << c;
  for (const char* c : {"あ", "ア", "。", "」"}) EXPECT_FALSE(IsConditionalHanger(Code(c))) << c;
  for (const char* c : {"‘", "“", "（", "〔", "［", "｛", "〈", "《", "「", "『", "【", "＋"})
    EXPECT_TRUE(IsOpeningBracket(Code(c))) << c;
  for (const char* c : {"」", "）", "あ", "。"}) EXPECT_FALSE(IsOpeningBracket(Code(c))) << c;
}

TEST_F(LineBreakTest, TheWrapRuleAfterACell) {
  struct Case {
    const char* next;
    int32_t column;
    bool wraps;
  } cases[] = {
      // Below the margin only an opening bracket in the last column moves on.
      {"「あ", 3, true},  {"「あ", 2, false}, {"あ", 3, false},
      // At the margin.
      {"あ", 4, true},    {"", 4, false},     {"\\nあ", 4, false}, {"@1", 4, false}, {"。", 4, false},
      {"」", 4, false},   {"ーあ", 4, false}, {"ー」", 4, true},   {"ー\\n", 4, false}, {"っ", 4, false},
      // Past the margin (a cell hung there): only the line's end, a new line or a hanger pair keeps it.
      {"あ", 5, true},    {"。", 5, true},    {"", 5, false},     {"\\n", 5, false}, {"ー\\n", 5, false},
      {"ーあ", 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.next << " at " << c.column);
    const std::string n = SJ(c.next);
    EXPECT_EQ(WrapAfterCell(n.c_str(), n.size(), c.column, 4), c.wraps);
  }
}

TEST_F(LineBreakTest, LinesAsTheTypewriterBreaksThem) {
  struct Case {
    const char* text;
    int32_t line, column;  // where the last cell left the cursor
  } cases[] = {
      {"あいうえ", 0, 4},
      // 。 hangs one place past the margin.
      {"あいうえ。", 0, 5},
      {"あいうえ。か", 1, 1},
      // ー and the 」 after it go to the next line together.
      {"あいうえー」", 1, 2},
      // 「 in the last column starts the next line.
      {"あいう「え」", 1, 3},
      // Twenty-one cells: the sixth line of four.
      {"あいうえおかきくけこさしすせそたちつてとな", 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CMsgWindow* w = MakeWindow(4, 8);
    DrawWindowString(w, SJ(c.text).c_str());
    EXPECT_EQ(w->m_cLine, c.line);
    EXPECT_EQ(w->m_cColumn, c.column);
    EXPECT_EQ(w->m_sCurX, 20 + w->m_cColumn * kFont);
    EXPECT_EQ(w->m_sCurY, 10 + w->m_cLine * kFont);
    g_ppMsgWindow.clear();
  }
}

TEST_F(LineBreakTest, TheTypewriterAndThePrintAgree) {
  const char* text = "あいうえー」かきく「け」こ。さしすせそ";
  CMsgWindow* printed = MakeWindow(4, 8);
  DrawWindowString(printed, SJ(text).c_str());
  const int32_t line = printed->m_cLine, column = printed->m_cColumn;
  g_ppMsgWindow.clear();
  CMsgWindow* typed = MakeWindow(4, 8);
  g_nTextSpeed = 0;
  StartText(text);
  // Cell by cell; the last cell is followed by the end, which moves on a line.
  for (int i = 0; i < 200 && Typing(); ++i) {
    plat::sleep_ms(90);
    const int32_t l = typed->m_cLine, c = typed->m_cColumn;
    Frame();
    if (!Typing()) {
      EXPECT_EQ(l, line);
      EXPECT_EQ(c, column);
    }
  }
  EXPECT_EQ(g_nPendState, PND_PROMPT);
}

TEST_F(LineBreakTest, PastTheLastLineTheTextGoesOnAtTheTop) {
  CMsgWindow* w = MakeWindow(2, 2);
  DrawWindowString(w, SJ("あいうえお").c_str());
  EXPECT_EQ(w->m_cLine, 0);
  EXPECT_EQ(w->m_cColumn, 1);
  EXPECT_EQ(w->m_sCurY, 10);
}

}  // namespace
