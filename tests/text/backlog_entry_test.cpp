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

TEST_F(BacklogEntryTest, OneLineEntriesTakeThreeLinesAndANewPageMovesTheMark) {
  // Twelve lines a page: four one-line entries fill it, the fifth starts the next page.
  for (const char* t : {"一", "二", "三", "四\\f", "五"}) AppendBacklog(SJ(t));
  ASSERT_EQ(g_pLogList.Count(), 5u);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Entry(i).top, kY + kA * (3 * (i - 1)));
    EXPECT_EQ(Entry(i).bottom, kY + kA * (3 * (i - 1) + 2));
    EXPECT_EQ(Entry(i).left, 40);
    EXPECT_EQ(Entry(i).right, 40 + kFont * 10);
  }
  EXPECT_EQ(Entry(5).top, kY);
  EXPECT_EQ(Entry(5).bottom, kY + 2 * kA);
  EXPECT_EQ(g_nLogLine, 3);
  EXPECT_EQ(g_nLogCount, 5);
  EXPECT_EQ(g_pLogList.Tail()->name, "5");
  // The entry the page ended after carries the mark once.
  EXPECT_EQ(EntryText(4), SJ("四\\f"));
}

TEST_F(BacklogEntryTest, AnEntryThatDoesNotFitStartsANewPageAndMarksThePreviousOne) {
  AppendBacklog(SJ("一"));
  AppendBacklog(SJ("二"));
  // Eight lines of text: 3 + 3 + 10 passes twelve.
  AppendBacklog(SJ("あいうえおかきくけこ\\nあ\\nあ\\nあ\\nあ\\nあ\\nあ\\nあ"));
  EXPECT_EQ(EntryText(2), SJ("二\\f"));
  EXPECT_EQ(Entry(3).top, kY);
  EXPECT_EQ(Entry(3).bottom, kY + kA * 9);
}

TEST_F(BacklogEntryTest, APageEndMarkIsTakenOffWhenTheNextEntryJoinsThePage) {
  AppendBacklog(SJ("一\\f"));
  AppendBacklog(SJ("二"));
  EXPECT_EQ(EntryText(1), SJ("一"));
  EXPECT_EQ(Entry(2).top, kY + kA * 3);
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
  EXPECT_EQ(Entry(3).bottom, kY + kA * 4);
  EXPECT_EQ(Entry(3).top, kY + kA * 2);
  EXPECT_EQ(g_nLogLine, 0);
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
