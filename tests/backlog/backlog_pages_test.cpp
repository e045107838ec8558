// Pages of the backlog: the page-end mark, the temporary mark of the newest entry, the walks.
#include <stdexcept>

#include "tests/backlog/backlog_fixture.h"

#include "script/text_line.h"

TEST(BacklogMarks, PageEndAndNoWaitAreTheLastUnitOfTheText) {
  struct Case {
    std::string text;
    bool page_end, no_wait;
  } cases[] = {
      {"", false, false},
      {"abc", false, false},
      {"abc\\f", true, false},
      {"abc\\F", true, false},
      {"abc\\i", false, true},
      {"abc\\I", false, true},
      {"\\f", true, false},
      {"f", false, false},
      {"\\", false, false},
      {"abc\\\\f", false, false},          // an escaped backslash, then a plain f
      {"\x83\x5C" "f", false, false},      // the second byte of a character is no backslash
      {"\x83\x5C\\f", true, false},
      {"\\fabc", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndsWithPageMark(c.text), c.page_end) << c.text;
    EXPECT_EQ(EndsWithNoWait(c.text), c.no_wait) << c.text;
  }
}

TEST_F(BacklogTest, TheGuardMarksTheNewestEntryForItsScopeOnly) {
  struct Case {
    std::string newest;
    bool marks;
  } cases[] = {{"open", true}, {"closed\\f", false}, {"", true}, {"\x83\x5C" "f", true}};
  for (const auto& c : cases) {
    g_pLogList.Clear();
    g_nLogCount = 0;
    Add("older\\f");
    CSymbol* newest = Add(c.newest);
    {
      CLogPageGuard guard;
      EXPECT_TRUE(EndsWithPageMark(newest->text)) << c.newest;
      EXPECT_EQ(newest->text, c.marks ? c.newest + "\\f" : c.newest);
      EXPECT_EQ(Entry(1)->text, "older\\f");
    }
    EXPECT_EQ(newest->text, c.newest);
    // Leaving by an exception gives the text back as well.
    try {
      CLogPageGuard guard;
      throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(newest->text, c.newest);
  }
  // An empty list: nothing to mark.
  g_pLogList.Clear();
  CSymbol* e = nullptr;
  std::string old;
  EXPECT_EQ(MarkLogPageEnd(&e, &old), 0);
  { CLogPageGuard guard; }
}

TEST_F(BacklogTest, AGuardWhoseEntryWasFreedWritesNothing) {
  Add("a");
  {
    CLogPageGuard guard;
    g_pLogList.Clear();
    Add("b");
  }
  ASSERT_NE(g_pLogList.Head(), nullptr);
  EXPECT_EQ(g_pLogList.Head()->text, "b");
}

TEST_F(BacklogTest, PagesRunToTheMarkAndTheNewestEntryClosesTheLastPage) {
  AddPages({2, 3, 1, 2});  // entries 1-2, 3-5, 6, 7-8 (the last page unfinished)
  struct Case {
    int first, older, newer;  // 0: none
  } cases[] = {{1, 1, 3}, {3, 1, 6}, {6, 3, 7}, {7, 6, 0}, {4, 1, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(OlderLogPage(Entry(c.first)), Entry(c.older)) << c.first;
    EXPECT_EQ(NewerLogPage(Entry(c.first)), c.newer ? Entry(c.newer) : nullptr) << c.first;
  }
  EXPECT_EQ(NewestLogPage(), Entry(7));
  EXPECT_TRUE(IsLogPageEnd(Entry(8)));
  EXPECT_FALSE(IsLogPageEnd(Entry(7)));
  EXPECT_TRUE(IsLogPageEnd(Entry(6)));
  // Closing the unfinished page keeps where it starts; the entry after starts a page of its own.
  Add("p3-2\\f");
  EXPECT_EQ(NewestLogPage(), Entry(7));
  Add("p4-0");
  EXPECT_EQ(NewestLogPage(), Entry(10));
  g_pLogList.Clear();
  EXPECT_EQ(NewestLogPage(), nullptr);
  EXPECT_EQ(OlderLogPage(nullptr), nullptr);
  EXPECT_EQ(NewerLogPage(nullptr), nullptr);
}

TEST_F(BacklogTest, OddEntriesNeverStopThePaging) {
  // A thousand entries without a mark form one page; a thousand one-entry pages walk one by one.
  for (int i = 0; i < 1000; ++i) Add("x");
  EXPECT_EQ(NewestLogPage(), g_pLogList.Head());
  EXPECT_EQ(NewerLogPage(g_pLogList.Head()), nullptr);
  g_pLogList.Clear();
  for (int i = 0; i < 1000; ++i) Add(i % 3 == 0 ? "\\f" : "y\\f");
  int steps = 0;
  for (CSymbol* p = g_pLogList.Head(); p; p = NewerLogPage(p)) ++steps;
  EXPECT_EQ(steps, 1000);
  steps = 0;
  for (CSymbol* p = NewestLogPage(); p != g_pLogList.Head(); p = OlderLogPage(p)) ++steps;
  EXPECT_EQ(steps, 999);
  // An entry without a header and one of 60,000 bytes.
  CSymbol* bare = SymAppend("bare", g_pLogList, '@');
  bare->log.reset();
  // An odd run of lead bytes takes the backslash as its last second byte.
  EXPECT_FALSE(EndsWithPageMark(std::string(59999, '\x82') + "\\f"));
  EXPECT_TRUE(EndsWithPageMark(std::string(60000, '\x82') + "\\f"));
  EXPECT_FALSE(LogEntryVoiced(bare));
  EXPECT_FALSE(LogEntryUnder(bare, POINT{1, 1}));
}
