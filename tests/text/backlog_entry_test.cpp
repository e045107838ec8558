// Backlog entries: the lines a text needs, where each entry goes on its page, the page-end mark
// moved between entries, and the voice name an entry keeps.
#include "text_fixture.h"

namespace {

class BacklogEntryTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    g_pLogWindow = std::make_unique<CMsgWindow>();
    g_pLogWindow->m_sHomeX = 40;
    g_pLogWindow->m_sHomeY = 30;
    g_pLogWindow->m_cCharsPerLine = 10;
    g_pLogWindow->m_cLinesPerPage = 12;
    g_pLogWindow->m_cLineSpacing = 6;
  }
  static constexpr int32_t kA = 6 + kFont;  // one line
  static constexpr int32_t kY = 30;
  static CLogEntry& Entry(int n) {
    CSymbol* s = g_pLogList.Head();
    for (int i = 1; i < n && s; ++i) s = s->next;
    return *s->log;
  }
  static const std::string& EntryText(int n) {
    CSymbol* s = g_pLogList.Head();
    for (int i = 1; i < n && s; ++i) s = s->next;
    return s->text;
  }
};

TEST_F(BacklogEntryTest, LinesATextNeeds) {
  struct Case {
    const char* text;
    int32_t lines, visible;
  } cases[] = {
      {"あ", 1, 1},
      {"あいうえおかきくけこ", 1, 1},  // exactly one full line
      {"あいうえおかきくけこさ", 2, 1},
      {"あいうえおかきくけこ。", 1, 1},  // the full stop hangs
      {"あ\\nい", 2, 1},
      {"\\n", 1, 1},
      {"[名]あ", 2, 1},
      {"\\cA01", 1, 0},
      {"あ\\pい\\i", 1, 1},
      {"あ\\fいいいいいいいいいいいい", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t visible = -1;
    EXPECT_EQ(LayoutTextLine(SJ(c.text), &visible), c.lines);
    EXPECT_EQ(visible, c.visible);
  }
}

TEST_F(BacklogEntryTest, OneLineEntriesTakeTheirLineAndABlankOneAndANewPageMovesTheMark) {
  // Twelve lines a page: six one-line entries fill it (the page draws them two lines apart, the
  // sixth on the page's last line but one), the seventh starts the next page.
  for (const char* t : {"一", "二", "三", "四", "五", "六\\f", "七"}) AppendBacklog(SJ(t));
  ASSERT_EQ(g_pLogList.Count(), 7u);
  for (int i = 1; i <= 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Entry(i).top, kY + kA * (2 * (i - 1)));
    EXPECT_EQ(Entry(i).bottom, kY + kA * (2 * (i - 1) + 1));
    EXPECT_EQ(Entry(i).left, 40);
    EXPECT_EQ(Entry(i).right, 40 + kFont * 10);
  }
  EXPECT_EQ(Entry(7).top, kY);
  EXPECT_EQ(Entry(7).bottom, kY + kA);
  EXPECT_EQ(g_nLogLine, 2);
  EXPECT_EQ(g_nLogCount, 7);
  EXPECT_EQ(g_pLogList.Tail()->name, "7");
  // The entry the page ended after carries the mark once.
  EXPECT_EQ(EntryText(6), SJ("六\\f"));
}

TEST_F(BacklogEntryTest, AnEntryThatDoesNotFitStartsANewPageAndMarksThePreviousOne) {
  // After two one-line entries the page has lines 4 to 11 left.
  struct Case {
    int lines;
    bool fits;
  } cases[] = {{8, true}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    g_pLogList.Clear();
    g_nLogLine = g_nLogCount = 0;
    AppendBacklog(SJ("一"));
    AppendBacklog(SJ("二"));
    std::string tall = "あいうえおかきくけこ";  // a whole line: the break after it makes no blank one
    for (int i = 1; i < c.lines; ++i) tall += "\\nあ";
    AppendBacklog(SJ(tall));
    EXPECT_EQ(TextEndsWithPageEnd(EntryText(2)), !c.fits);
    EXPECT_EQ(Entry(3).top, c.fits ? kY + kA * 4 : kY);
    EXPECT_EQ(Entry(3).bottom, Entry(3).top + kA * c.lines);
  }
}

TEST_F(BacklogEntryTest, AnEntryLongerThanAPageHasThePageToItself) {
  AppendBacklog(SJ("一"));
  std::string tall = "あ";
  for (int i = 0; i < 14; ++i) tall += "\\nあ";  // fifteen lines
  AppendBacklog(SJ(tall));
  AppendBacklog(SJ("二"));
  EXPECT_EQ(EntryText(1), SJ("一\\f"));
  EXPECT_EQ(Entry(2).top, kY);
  EXPECT_EQ(Entry(2).bottom, kY + kA * 12);
  EXPECT_EQ(EntryText(2), SJ(tall + "\\f"));
  EXPECT_EQ(Entry(3).top, kY);
}

TEST_F(BacklogEntryTest, APageEndMarkIsTakenOffWhenTheNextEntryJoinsThePage) {
  AppendBacklog(SJ("一\\f"));
  AppendBacklog(SJ("二"));
  EXPECT_EQ(EntryText(1), SJ("一"));
  EXPECT_EQ(Entry(2).top, kY + kA * 2);
  // An entry that held only the mark is drawn as an empty one: one line.
  AppendBacklog(SJ("\\f"));
  AppendBacklog(SJ("三"));
  EXPECT_EQ(EntryText(3), "");
  EXPECT_EQ(Entry(4).top, kY + kA * 5);
}

TEST_F(BacklogEntryTest, AScriptModeChangeForcesANewPage) {
  AppendBacklog(SJ("一"));
  g_nScriptMode = 2;
  AppendBacklog(SJ("二"));
  EXPECT_EQ(Entry(2).nScriptMode, 2);
  EXPECT_EQ(Entry(2).top, kY);
  EXPECT_EQ(EntryText(1), SJ("一\\f"));
  // Page mode: entries follow one another without blank lines; a page end starts the count again.
  AppendBacklog(SJ("三\\f"));
  EXPECT_EQ(Entry(3).top, kY + kA);
  EXPECT_EQ(Entry(3).bottom, kY + kA * 2);
  EXPECT_EQ(g_nLogLine, 0);
  AppendBacklog(SJ("四"));
  EXPECT_EQ(Entry(4).top, kY);
  EXPECT_EQ(EntryText(3), SJ("三\\f"));
}

TEST_F(BacklogEntryTest, PageModeTextsGoOnFromWhereTheLastOneLeftOff) {
  // Ten characters a line. After the no-wait escape the next text goes on drawing on the same
  // line, so it wraps sooner; a text ending at a line's start leaves no blank line.
  g_nScriptMode = 2;
  struct Step {
    const char* text;
    int32_t top, bottom;  // in lines
  } steps[] = {
      {"あいうえお\\i", 0, 1}, {"かきくけこさしす", 0, 2}, {"せ\\n", 2, 3},
      {"そ", 3, 4},          {"", 4, 5},                {"[名]た", 5, 7},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    AppendBacklog(SJ(s.text));
    ++n;
    EXPECT_EQ(Entry(n).top, kY + kA * s.top);
    EXPECT_EQ(Entry(n).bottom, kY + kA * s.bottom);
  }
  EXPECT_EQ(g_nLogLine, 7);
}

TEST_F(BacklogEntryTest, AVoiceEscapeNamesTheEntrysVoice) {
  AppendBacklog(SJ("\\cA01「あ」"));
  EXPECT_EQ(Entry(1).szVoice, "A01");
  EXPECT_TRUE(g_szVoiceName.empty());
  AppendBacklog(SJ("い"));
  EXPECT_TRUE(Entry(2).szVoice.empty());
  // At most 32 bytes, and a line end ends it.
  AppendBacklog("\\c" + std::string(40, 'v'));
  EXPECT_EQ(Entry(3).szVoice, std::string(32, 'v'));
  AppendBacklog("\\cab\r\ncd");
  EXPECT_EQ(Entry(4).szVoice, "ab");
}

TEST_F(BacklogEntryTest, WithoutTheBacklogWindowEntriesAreStillKept) {
  g_pLogWindow.reset();
  AppendBacklog(SJ("あ"));
  AppendBacklog(SJ("い"));
  EXPECT_EQ(g_pLogList.Count(), 2u);
}

}  // namespace
