// A backlog page on the display: the tint over the scene, the frame, the entry colours and the
// hovered voiced line, the buttons in their looks.
#include <cstring>

#include "tests/backlog/backlog_fixture.h"

#include "scene/compose.h"

namespace {

void FillScreen(uint8_t* bits, uint8_t b, uint8_t g, uint8_t r) {
  for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4) bits[i] = b, bits[i + 1] = g, bits[i + 2] = r, bits[i + 3] = 0;
}
std::vector<int> Bgr(const uint8_t* p) { return {p[0], p[1], p[2]}; }

}  // namespace

TEST(BacklogTint, TheDeltaIsTheStrengthOfTheComplementTruncated) {
  struct Case {
    int32_t channel, strength, delta;
  } cases[] = {{0, 32, -81},  {255, 32, 0},   {100, 32, -49}, {200, 32, -17},
               {0, 100, -255}, {0, 0, 0},     {128, 50, -63}, {1, 1, -2}};
  for (const auto& c : cases) EXPECT_EQ(LogTintDelta(c.channel, c.strength), c.delta) << c.channel << " " << c.strength;
}

TEST_F(BacklogTest, ThePageTintsTheAreaOverTheSceneAndDrawsTheFrame) {
  struct Case {
    uint8_t r, g, b;
    std::vector<int> inside;  // B, G, R over white
  } cases[] = {{0, 0, 0, {174, 174, 174}}, {100, 200, 255, {255, 238, 206}}, {255, 255, 255, {255, 255, 255}}};
  AddPages({1});
  OnMsgWheel(0x10000);
  ASSERT_EQ(g_nPendState, PND_LOG);
  CMsgWindow& w = *g_pLogWindow;
  w.m_sX = 10;
  w.m_sY = 20;
  w.m_sAreaX = 1000;
  w.m_sAreaY = 300;
  w.m_sAreaW = 200;
  w.m_sAreaH = 100;
  for (const auto& c : cases) {
    w.m_byTintR = c.r, w.m_byTintG = c.g, w.m_byTintB = c.b;
    FillScreen(g_pComposeBits, 255, 255, 255);
    FillScreen(g_pDisplayBits, 1, 2, 3);
    DrawBacklogPage();
    EXPECT_EQ(Bgr(Px(1010, 320)), c.inside);
    EXPECT_EQ(Bgr(Px(1209, 419)), c.inside);  // the area's last pixel
    EXPECT_EQ(Bgr(Px(1210, 380)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Bgr(Px(1100, 420)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Bgr(Px(1009, 380)), (std::vector<int>{1, 2, 3}));
  }
  // A frame is drawn at the window position plus its offset, over the tint.
  w.m_Frame.m_sX = 1050;
  w.m_Frame.m_sY = 330;
  w.m_Frame.m_sWidth = 10;
  w.m_Frame.m_sHeight = 10;
  w.m_Frame.m_cKind = 24;
  w.m_Frame.m_szName = "frame";
  w.m_Frame.m_Pixels.assign(10 * 10 * 4, 0);
  for (size_t i = 0; i < w.m_Frame.m_Pixels.size(); i += 4) w.m_Frame.m_Pixels[i] = 77, w.m_Frame.m_Pixels[i + 3] = 255;
  DrawBacklogPage();
  EXPECT_EQ(Bgr(Px(1060, 350)), (std::vector<int>{77, 0, 0}));
  EXPECT_EQ(Bgr(Px(1069, 359)), (std::vector<int>{77, 0, 0}));
  EXPECT_EQ(Bgr(Px(1070, 350)), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(g_pLogWindow->m_cState, kWndShown);
}

TEST_F(BacklogTest, EntryColoursAndTheHoveredVoicedLine) {
  const RECT a{100, 100, 400, 130}, b{100, 140, 400, 170}, c{100, 180, 400, 210};
  CSymbol* plain = Add("plain", "", a);
  CSymbol* voiced = Add("voiced", "v01", b);
  Add("voiced too\\f", "v02", c);
  Add("next page", "v03", b);  // the same rectangle on the next page: not shown
  struct Case {
    POINT cursor;
    int32_t hover;
    uint32_t plain_colour, voiced_colour;
  } cases[] = {
      {{200, 150}, 1, kLogTextPlain, kLogTextHover},  {{200, 110}, -1, kLogTextPlain, kLogTextVoiced},
      {{100, 150}, -1, kLogTextPlain, kLogTextVoiced}, {{200, 140}, -1, kLogTextPlain, kLogTextVoiced},
      {{399, 169}, 1, kLogTextPlain, kLogTextHover},  {{200, 190}, 2, kLogTextPlain, kLogTextVoiced},
      {{-1, -1}, -1, kLogTextPlain, kLogTextVoiced},
  };
  g_nPendState = PND_PROMPT;
  BacklogHome();
  ASSERT_EQ(g_pLogCursor, plain);
  for (const auto& k : cases) {
    Cursor(k.cursor.x, k.cursor.y);
    DrawBacklogPage();
    EXPECT_EQ(g_nLogHoverEntry, k.hover) << k.cursor.x << "," << k.cursor.y;
    EXPECT_EQ(LogHoverIndex(k.cursor), k.hover);
    EXPECT_EQ(LogEntryColour(plain, k.cursor), k.plain_colour);
    EXPECT_EQ(LogEntryColour(voiced, k.cursor), k.voiced_colour);
  }
  // The page gives the text and outline colours back; the outline keeps its width.
  g_crText = 0x123456;
  g_crOutline = 0x02ABCDEF;
  DrawBacklogPage();
  EXPECT_EQ(g_crText, 0x123456u);
  EXPECT_EQ(g_crOutline, 0x02ABCDEFu);
}

TEST_F(BacklogTest, TheLineHoverRedrawsThePageOnlyWhenTheVoicedLineChanges) {
  Add("voiced", "v01", RECT{100, 100, 400, 130});
  Add("plain", "", RECT{100, 140, 400, 170});
  g_pLogWindow->m_sAreaW = 1280;
  g_pLogWindow->m_sAreaH = 720;
  OnMsgWheel(0x10000);
  ASSERT_EQ(g_nPendState, PND_LOG);
  FillScreen(g_pComposeBits, 255, 255, 255);
  struct Case {
    POINT cursor;
    bool redrawn;
    int32_t hover;
  } cases[] = {{{-5, -5}, false, -1}, {{200, 150}, false, -1}, {{200, 110}, true, 0},
               {{300, 120}, false, 0}, {{200, 150}, true, -1}};
  for (const auto& c : cases) {
    uint8_t* probe = g_pDisplayBits + (size_t(600) * 1280 + 1200) * 4;
    probe[0] = 9;
    UpdateLogLineHover(c.cursor);
    EXPECT_EQ(probe[0] != 9, c.redrawn) << c.cursor.x << "," << c.cursor.y;
    EXPECT_EQ(g_nLogHoverEntry, c.hover);
  }
}

TEST_F(BacklogTest, TheButtonsKeepTheHoverLookAndLoseThePressedOne) {
  AddPages({1});
  OnMsgWheel(0x10000);
  const int32_t before[] = {0, 1, 2, 1, 0}, after[] = {0, 1, 0, 1, 0};
  for (size_t i = 0; i < 5; ++i) g_ppLogButton[i]->m_nPress = before[i];
  DrawBacklogPage();
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(g_ppLogButton[i]->m_nPress, after[i]) << i;
    const CButtonSprite& b = *g_ppLogButton[i];
    EXPECT_EQ(Px(b.m_sX + 5, b.m_sY + 5)[0], uint8_t(40 * i + after[i])) << i;
  }
}

TEST_F(BacklogTest, AButtonDrawnInAnotherLookSitsOnTheTintedBackdrop) {
  // Button 0 is see-through on its left half.
  CButtonSprite& b = *g_ppLogButton[0];
  b.m_cKind = 32;
  for (int row = 0; row < 60; ++row)
    for (int col = 0; col < 20; ++col) b.m_Pixels[size_t(row * 40 + col) * 4 + 3] = 0;
  g_pLogWindow->m_sAreaW = 1280;
  g_pLogWindow->m_sAreaH = 720;
  AddPages({1});
  OnMsgWheel(0x10000);
  FillScreen(g_pComposeBits, 255, 255, 255);
  DrawBacklogPage();
  // Each look blends over the same backdrop, however often the looks change.
  int first[3] = {-1, -1, -1};
  for (int32_t look : {1, 2, 0, 1, 0, 2, 2}) {
    b.m_nPress = look;
    DrawLogButton(&b);
    EXPECT_EQ(Bgr(Px(b.m_sX + 5, b.m_sY + 5)), (std::vector<int>{174, 174, 174})) << look;
    const int blue = Px(b.m_sX + 30, b.m_sY + 5)[0];
    if (first[look] < 0) first[look] = blue;
    EXPECT_EQ(blue, first[look]) << look;
  }
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
}

TEST_F(BacklogTest, OddPagesDrawWithoutHarm) {
  struct Case {
    std::vector<std::string> texts;
  } cases[] = {
      {{""}},
      {{"", "", "\\f"}},
      {{std::string(60000, 'a')}},
      {{std::string(59999, '\x82')}},
      {{"[", "[]", "[\x82", "[name]", "[name]text\\i", "\\"}},
  };
  for (const auto& c : cases) {
    g_pLogList.Clear();
    for (const auto& t : c.texts) Add(t, "v", RECT{0, 0, 1280, 720}, 2);
    g_nPendState = PND_FPROMPT;
    OnMsgWheel(0x10000);
    Cursor(640, 360);
    DrawBacklogPage();
    UpdateBacklogHover(POINT{640, 360});
    CloseBacklog();
    EXPECT_EQ(g_nPendState, PND_FPROMPT);
    EXPECT_EQ(g_pLogList.Tail()->text, c.texts.back());
  }
  // A thousand entries on one page, one without a header among them.
  g_pLogList.Clear();
  for (int i = 0; i < 1000; ++i) Add("line");
  SymAppend("bare", g_pLogList, '@')->log.reset();
  OnMsgWheel(0x10000);
  ASSERT_EQ(g_pLogCursor, g_pLogList.Head());
  DrawBacklogPage();
  OnMsgWheel(0xFFFF0000u);
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
}

TEST_F(BacklogTest, EntriesAreSpacedByTheirScriptMode) {
  // Texts of escapes only, which move no cursor: what moves it is the spacing between entries.
  struct Item {
    std::string text;
    int32_t mode;
  };
  struct Case {
    std::vector<Item> entries;
    int32_t lines;
  } cases[] = {
      {{{"\\i", 0}, {"\\f", 0}}, 2},             // a blank line between entries
      {{{"\\i", 1}, {"\\f", 0}}, 2},
      {{{"\\i", 2}, {"\\f", 2}}, 0},             // page mode after the no-wait escape: on the same line
      {{{"", 2}, {"\\f", 2}}, 1},                // an empty entry is one empty line
      {{{"", 0}, {"", 0}, {"\\i", 0}}, 2},
      {{{"[ab]\\i", 2}, {"\\f", 2}}, 1},         // the speaker's name takes a line of its own
      {{{"[ab]\\i", 0}, {"\\f", 0}}, 3},
      {{{"\\i\\f", 0}, {"\\i", 0}}, 0},          // the page ends at its mark
      {{{"\\i", 0}}, 0},
  };
  const int32_t line = g_pLogWindow->LineAdvance();
  for (const auto& c : cases) {
    g_pLogList.Clear();
    for (const auto& e : c.entries) Add(e.text, "", RECT{}, e.mode);
    g_nPendState = PND_PROMPT;
    BacklogHome();
    ASSERT_EQ(g_pLogCursor, g_pLogList.Head());
    EXPECT_EQ(g_pLogWindow->m_sCurY, 24 + c.lines * line) << c.entries[0].text << " " << c.entries[0].mode;
    EXPECT_EQ(g_pLogWindow->m_sCurX, 30);
    CloseBacklog();
  }
}
