// The five backlog buttons, their hover looks, and the replay of a voiced line.
#include "tests/backlog/backlog_fixture.h"
#include "tests/sound/sound_env.h"

#include "script/text_line.h"

using qor_test::LogOf;

TEST_F(BacklogTest, AButtonIsUnderTheCursorStrictlyInsideItsFirstLook) {
  // Button 0 covers x 1000..1039, its first look y 650..669.
  struct Case {
    // The expected index, or -1 for none. Buttons are 40 wide and start 50 apart, so button 1
    // begins at 1050 and button 4 at 1200. At y 690 the cursor is over the lower part of the
    // stacked image, which is no hit area.
    int x, y, button;
  } cases[] = {
      {1001, 651, 0}, {1039, 669, 0},  {1000, 660, -1}, {1040, 660, -1}, {1020, 650, -1},
      {1020, 670, -1}, {1020, 690, -1}, {1051, 651, 1},  {1201, 660, 4},  {0, 0, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(LogButtonAt(POINT{c.x, c.y}), c.button) << c.x << "," << c.y;
  g_ppLogButton[1]->m_szName.clear();  // no image: never hit
  EXPECT_EQ(LogButtonAt(POINT{1051, 651}), -1);
}

TEST_F(BacklogTest, APressShowsThePressedLookAndRunsNothing) {
  AddPages({2, 1});
  Cursor(1011, 655);  // button 0
  EXPECT_EQ(HitLogButton(1), 0);  // closed: no buttons to press
  EXPECT_EQ(g_ppLogButton[0]->m_nPress, 0);
  // A wheel step up opens the backlog on its newest page.
  OnMsgWheel(0x10000);
  CSymbol* page = g_pLogCursor;
  // Set by hand so that the press on button 0 has something to clear: index 3 must be back at 0
  // below.
  g_ppLogButton[3]->m_nPress = 1;
  Cursor(1011, 655);  // button 0
  EXPECT_EQ(HitLogButton(1), 1);
  const int32_t looks[] = {2, 0, 0, 0, 0};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(g_ppLogButton[i]->m_nPress, looks[i]) << i;
  EXPECT_EQ(Px(1011, 655)[0], 2);  // button 0's third look on the display
  // Button 0 pages by posting a wheel message, but only on release; after the press the page is
  // the same and nothing is posted.
  EXPECT_EQ(g_pLogCursor, page);
  EXPECT_EQ(PostedWheel(), 0u);
  // Moving off the button before the release cancels it: the look is reset, no action runs and the
  // backlog stays open.
  Cursor(5, 5);
  EXPECT_EQ(HitLogButton(1), 0);
  EXPECT_EQ(HitLogButton(0), 0);
  EXPECT_EQ(g_ppLogButton[0]->m_nPress, 0);
  EXPECT_EQ(g_nPendState, PND_LOG);
}

TEST_F(BacklogTest, TheFiveButtonsPageJumpAndClose) {
  struct Case {
    // The pages hold entries 1-2, 3-5 and 6. Buttons 0 and 1 only post a wheel step, so entry 6 is
    // still shown right after the click; 2 and 3 jump at once to the oldest and newest page, and 4
    // closes.
    int button;
    uintptr_t wheel;  // posted for the frame's wheel handling
    int page;         // first entry shown, 0: closed
  } cases[] = {{0, 0x10000u, 6}, {1, 0xFFFF0000u, 6}, {2, 0, 1}, {3, 0, 6}, {4, 0, 0}};
  for (const auto& c : cases) {
    g_pLogList.Clear();
    g_nLogCount = 0;
    AddPages({2, 3, 1});
    // Differs from the state the fixture sets, so closing has to bring back the state saved on
    // opening.
    g_nPendState = PND_SLCT;
    g_pLogCursor = nullptr;
    OnMsgWheel(0x10000);
    // The wheel opened the newest page already; going to the oldest first gives the jump something
    // to do.
    if (c.button == kLogBtnNewest) BacklogHome();
    const CButtonSprite& b = *g_ppLogButton[size_t(c.button)];
    Cursor(b.m_sX + 10, b.m_sY + 10);
    EXPECT_EQ(HitLogButton(0), 1) << c.button;
    EXPECT_EQ(b.m_nPress, 0);
    EXPECT_EQ(g_pLogCursor, c.page ? Entry(c.page) : nullptr) << c.button;
    EXPECT_EQ(g_nPendState, c.page ? PND_LOG : PND_SLCT);
    EXPECT_EQ(PostedWheel(), c.wheel) << c.button;
    if (c.page) CloseBacklog();
  }
}

TEST_F(BacklogTest, AClickOnAVoicedLineOfThePageReplaysItsVoice) {
  for (const char* v : {"v01", "v02", "v03"}) qor_test::PutFile(game.path / "cv" / (std::string(v) + ".wav"), qor_test::VoiceWav(0.1));
  // Drops remembered path lookups, so that the voice files just written are found.
  plat::invalidate_path_cache();
  Add("voiced", "v01", RECT{100, 100, 400, 130});
  Add("plain", "", RECT{100, 140, 400, 170});
  Add("voiced too\\f", "v02", RECT{100, 180, 400, 210});
  // Has the rectangle of the first entry but lies behind the page mark, so a click there must play
  // v01 and not v03.
  Add("on the next page", "v03", RECT{100, 100, 400, 130});
  g_nPendState = PND_PROMPT;
  BacklogHome();
  struct Case {
    // The rectangle's edges do not count: x 100 and y 130 play nothing, while 399,209 is the last
    // point inside the third entry.
    POINT at;
    std::vector<std::string> voices;
  } cases[] = {
      {{200, 110}, {"2 v01.wav"}}, {{200, 150}, {}}, {{100, 110}, {}}, {{200, 130}, {}}, {{399, 209}, {"2 v02.wav"}},
      {{900, 500}, {}},
  };
  size_t seen = 0;
  for (const auto& c : cases) {
    ReplayLogVoice(c.at);
    auto voices = qor_test::Started(LogOf(*runner, "sound"));
    // The sound log keeps growing, so only what was added since the previous click belongs to this
    // case.
    std::vector<std::string> fresh(voices.begin() + long(seen), voices.end());
    seen = voices.size();
    EXPECT_EQ(fresh, c.voices) << c.at.x << "," << c.at.y;
  }
  // Closed, nothing replays.
  CloseBacklog();
  ReplayLogVoice(POINT{200, 110});
  EXPECT_EQ(qor_test::Started(LogOf(*runner, "sound")).size(), seen);
}

TEST_F(BacklogTest, TheHoverGivesTheButtonUnderTheCursorItsLookAndFollowsTheLines) {
  Add("voiced", "v01", RECT{100, 100, 400, 130});
  struct Case {
    POINT at;
    // The looks set before the hover update. In the third case the cursor is on button 3, so
    // button 2 loses its held press; in the last it is on a text line and all five go back to 0.
    int32_t press_before[5];
    int32_t looks[5];
    int32_t line;
  } cases[] = {
      {{1111, 660}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, -1},
      {{1111, 660}, {0, 0, 2, 0, 0}, {0, 0, 2, 0, 0}, -1},  // a held press keeps its look
      {{1161, 660}, {0, 0, 2, 1, 0}, {0, 0, 0, 1, 0}, -1},
      {{200, 110}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, 0},
  };
  OnMsgWheel(0x10000);
  for (const auto& c : cases) {
    for (size_t i = 0; i < 5; ++i) g_ppLogButton[i]->m_nPress = c.press_before[i];
    UpdateBacklogHover(c.at);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(g_ppLogButton[i]->m_nPress, c.looks[i]) << c.at.x << " " << i;
    EXPECT_EQ(g_nLogHoverEntry, c.line);
  }
  // Closed: the hover leaves everything as it is.
  CloseBacklog();
  // A look that an update on the open backlog would reset, as the cursor is over button 2.
  g_ppLogButton[0]->m_nPress = 1;
  UpdateBacklogHover(POINT{1111, 660});
  EXPECT_EQ(g_ppLogButton[0]->m_nPress, 1);
  EXPECT_EQ(g_ppLogButton[2]->m_nPress, 0);
}

TEST_F(BacklogTest, BackToTitleStaysGreyAcrossAModalScreenWhileTheBacklogIsOpen) {
  AddPages({1});
  OnMsgWheel(0x10000);
  // The pair stands for a modal screen coming and going; its end must not enable the item while
  // the backlog is open.
  q->LockMenu(0);
  q->LockMenu(1);
  EXPECT_TRUE(TitleItemGrey());
  CloseBacklog();
  EXPECT_FALSE(TitleItemGrey());
}
