// Opening the backlog over a wait, paging, Home and End, and closing with the wait given back.
#include "platform/messages.h"
#include "scene/msg_input.h"

#include "script/text_line.h"
#include "tests/backlog/backlog_fixture.h"

namespace {
constexpr uintptr_t kAway = 0x10000u;       // wheel away from the player: older / open
constexpr uintptr_t kTowards = 0xFFFF0000u;  // towards the player: newer / close
}  // namespace

TEST_F(BacklogTest, AnEmptyBacklogDoesNothing) {
  for (uint32_t state : {PND_PROMPT, PND_FPROMPT, PND_SLCT}) {
    g_nPendState = state;
    OnMsgWheel(kAway);
    OnMsgKey(0x100);  // PgUp posts the wheel step
    OnMsgWheel(PostedWheel());
    BacklogHome();
    BacklogEnd();
    OpenBacklog();
    EXPECT_EQ(g_nPendState, state);
    EXPECT_EQ(g_pLogCursor, nullptr);
    EXPECT_EQ(q->m_bLogOpen, 0);
    EXPECT_FALSE(TitleItemGrey());
  }
}

TEST_F(BacklogTest, OpeningShowsTheNewestPageOverTheWaitAndGreysBackToTitle) {
  struct Case {
    uint32_t state;
    int way;  // 0 wheel, 1 PgUp, 2 End
  } cases[] = {{PND_PROMPT, 0}, {PND_FPROMPT, 1}, {PND_SLCT, 2}, {PND_FPROMPT, 0}};
  for (const auto& c : cases) {
    g_pLogList.Clear();
    g_nLogCount = 0;
    AddPages({2, 3});  // the newest page (3-5) is unfinished
    g_nPendState = c.state;
    if (c.way == 0) OnMsgWheel(kAway);
    if (c.way == 1) {
      OnMsgKey(0x100);
      OnMsgWheel(PostedWheel());
    }
    if (c.way == 2) BacklogEnd();
    EXPECT_EQ(g_nPendState, PND_LOG) << c.way;
    EXPECT_EQ(g_nLogSavedPend, c.state);
    EXPECT_EQ(g_pLogCursor, Entry(3));
    EXPECT_EQ(q->m_bLogOpen, 1);
    EXPECT_TRUE(TitleItemGrey());
    EXPECT_EQ(Entry(5)->text, "p1-2");  // the temporary mark is gone again
    for (auto& b : g_ppLogButton) EXPECT_EQ(b->m_nPress, 0);

    OnMsgWheel(kTowards);  // past the newest page: closed
    EXPECT_EQ(g_nPendState, c.state);
    EXPECT_EQ(g_nLogSavedPend, 0u);
    EXPECT_EQ(g_pLogCursor, nullptr);
    EXPECT_EQ(q->m_bLogOpen, 0);
    EXPECT_FALSE(TitleItemGrey());
    EXPECT_EQ(Entry(5)->text, "p1-2");
  }
}

TEST_F(BacklogTest, OlderPagesStopAtTheOldestAndNewerPagesCloseAfterTheNewest) {
  AddPages({2, 3, 1, 2});
  g_nPendState = PND_SLCT;
  OnMsgWheel(kAway);
  ASSERT_EQ(g_pLogCursor, Entry(7));
  const int older[] = {6, 3, 1, 1, 1};
  for (int first : older) {
    OnMsgWheel(kAway);
    EXPECT_EQ(g_pLogCursor, Entry(first));
    EXPECT_EQ(g_nPendState, PND_LOG);
    EXPECT_TRUE(TitleItemGrey());
  }
  const int newer[] = {3, 6, 7};
  for (int first : newer) {
    OnMsgWheel(kTowards);
    EXPECT_EQ(g_pLogCursor, Entry(first));
    EXPECT_EQ(Entry(8)->text, "p3-1");
  }
  OnMsgWheel(kTowards);
  EXPECT_EQ(g_pLogCursor, nullptr);
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(Entry(8)->text, "p3-1");
}

TEST_F(BacklogTest, HomeAndEndJumpToTheOldestAndTheNewestPage) {
  AddPages({2, 3, 1});
  g_nPendState = PND_PROMPT;
  BacklogHome();
  EXPECT_EQ(g_pLogCursor, Entry(1));
  EXPECT_EQ(g_nPendState, PND_LOG);
  EXPECT_EQ(g_nLogSavedPend, PND_PROMPT);
  BacklogEnd();
  EXPECT_EQ(g_pLogCursor, Entry(6));
  BacklogHome();
  EXPECT_EQ(g_pLogCursor, Entry(1));
  EXPECT_EQ(g_nLogSavedPend, PND_PROMPT);  // jumping while open keeps the saved wait
  CloseBacklog();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(Entry(6)->text, "p2-0");
}

TEST_F(BacklogTest, TheWheelAndTheJumpsActOnlyOverTheirWaitsWithTheWindowShown) {
  struct Case {
    uint32_t state;
    int32_t window_state;
    bool table;
  } cases[] = {
      {PND_MSGOUT, kWndShown, true}, {PND_BTNSLCT, kWndShown, true}, {PND_CLICK, kWndShown, true},
      {0, kWndShown, true},          {PND_FPROMPT, kWndHidden, true}, {PND_FPROMPT, kWndDefined, true},
      {PND_FPROMPT, kWndShown, false},
  };
  AddPages({2, 1});
  for (const auto& c : cases) {
    g_nPendState = c.state;
    if (!c.table) g_ppMsgWindow.clear();
    if (c.table) g_ppMsgWindow[0]->m_cState = c.window_state;
    OnMsgWheel(kAway);
    if (c.table) {  // the jumps need the window shown, not the table
      BacklogHome();
      BacklogEnd();
    }
    EXPECT_EQ(g_nPendState, c.state);
    EXPECT_EQ(g_pLogCursor, nullptr);
    if (!c.table) {
      g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
      g_ppMsgWindow[0]->m_cState = kWndShown;
    }
  }
}

TEST_F(BacklogTest, APageCursorLeftOverAClearedListClosesOrMovesToTheNewestPage) {
  AddPages({2, 2});
  g_nPendState = PND_FPROMPT;
  OnMsgWheel(kAway);
  ASSERT_EQ(g_nPendState, PND_LOG);
  g_pLogList.Clear();  // something cleared the pages under the open backlog
  OnMsgWheel(kAway);
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
  EXPECT_EQ(g_pLogCursor, nullptr);
  EXPECT_EQ(q->m_bLogOpen, 0);

  AddPages({2, 2});
  OnMsgWheel(kAway);
  g_pLogList.Clear();
  AddPages({1, 1});
  OnMsgWheel(kTowards);  // the stale cursor is replaced by the newest page, then paged past it
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
  DrawBacklogPage();     // and nothing draws from a closed backlog
  UpdateLogLineHover(POINT{1, 1});
}

TEST_F(BacklogTest, ClosingWhenNotOpenChangesNothing) {
  g_nPendState = PND_PROMPT;
  g_nLogSavedPend = 0;
  CloseBacklog();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
}
