// The ending list: which rows show their ending's name by the global variables, the list as it
// is drawn over its background, its fades, and the game picture it gives back; then the same
// from a global.dat through qor-headless.
#include <cstring>
#include <functional>

#include "screens/end_mode.h"
#include "script/global_data.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "tests/play/fixture_game.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;

const char* const kNames[] = {" ルートＳエンド", " ルートＲエンド", " ルートＱエンド", " ルートＰエンド",
                              " ノーマルエンド"};

TEST(EndModeRows, AnEndingIsReachedWhenItsGlobalIntegerHoldsOne) {
  struct Case {
    const char* name;
    std::function<void()> globals;
    std::vector<bool> reached;
  } cases[] = {
      {"none", [] {}, {false, false, false, false, false}},
      {"end01 and end05 at 1", [] { SymAppendInt("end01", g_pGlobalVarList, 1), SymAppendInt("end05", g_pGlobalVarList, 1); },
       {true, false, false, false, true}},
      {"end03 at 2", [] { SymAppendInt("end03", g_pGlobalVarList, 2); }, {false, false, false, false, false}},
      {"end03 a text", [] { SymAppendText("end03", g_pGlobalVarList, "1"); }, {false, false, false, false, false}},
      {"END04 in capitals", [] { SymAppendInt("END04", g_pGlobalVarList, 1); }, {false, false, false, true, false}},
      // The first record of a name counts.
      {"end02 twice", [] { SymAppendInt("end02", g_pGlobalVarList, 0), SymAppendInt("end02", g_pGlobalVarList, 1); },
       {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_pGlobalVarList.Clear();
    c.globals();
    for (int row = 0; row < 5; ++row)
      EXPECT_EQ(CEndMode::RowText(row), SJ(c.reached[size_t(row)] ? kNames[row] : "　Unknown")) << row;
    EXPECT_EQ(CEndMode::RowText(5), SJ("エンディング情報画面"));
  }
  g_pGlobalVarList.Clear();
}

class EndMode : public ScreenTest {};

// Dark pixels of a text in a rectangle of a dump.
int Dark(const DumpImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += img.at(x, y)[0] < 100 ? 1 : 0;
  return n;
}
bool SameRect(const DumpImage& a, const DumpImage& b, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) return false;
  return true;
}

TEST_F(EndMode, TheListFadesInOverItsBackgroundAndTheGameComesBack) {
  Picture("endm_bk.bmp", FlatBmp(200, 220, 240));
  FillDisplay(40, 80, 120);
  const std::vector<uint8_t> before = DisplayBytes();
  struct Run {
    const char* name;
    std::function<void()> globals;
  } runs[] = {{"unknown", [] {}}, {"two-reached", [] {
                                     SymAppendInt("end01", g_pGlobalVarList, 1);
                                     SymAppendInt("end04", g_pGlobalVarList, 1);
                                   }}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    g_pGlobalVarList.Clear();
    r.globals();
    // Out to black (7 steps), then in (7 steps): the list stands from 14 steps on.
    DumpAt(60, std::string(r.name) + "-fading");
    DumpAt(600, r.name);
    ClickAt(700, 640, 360);
    const uint32_t start = Now();
    EXPECT_EQ(q->RunEndMode(), 0);
    // The click is let go at 800; the two fades after it last at least 105 ms each.
    EXPECT_GE(Now() - start, 800u + 2 * 105u);
    EXPECT_EQ(DisplayBytes(), before);
  }
  g_pGlobalVarList.Clear();
  const DumpImage fading = Dumped("unknown-fading"), unknown = Dumped("unknown"), two = Dumped("two-reached");
  ASSERT_TRUE(fading.ok && unknown.ok && two.ok);
  // Going to black: every byte through the same row of the table, not the list yet.
  EXPECT_LT(fading.at(900, 600)[0], 120);
  EXPECT_EQ(fading.at(900, 600)[0], fading.at(20, 20)[0]);
  // The background, the black lines at each row's left edge and under it, the texts in black.
  EXPECT_EQ(std::vector<int>(unknown.at(900, 600), unknown.at(900, 600) + 3), (std::vector<int>{240, 220, 200}));
  const int rows_y[] = {98, 126, 154, 196, 224};
  for (int y : rows_y) {
    EXPECT_EQ(unknown.at(64, y + 10)[0], 0) << y;
    EXPECT_EQ(unknown.at(300, y + 24)[0], 0) << y;
    EXPECT_EQ(unknown.at(435, y + 24)[0], 240) << y;  // the line is 370 pixels long
    EXPECT_GT(Dark(unknown, 66, y + 2, 430, y + 23), 40) << y;
  }
  EXPECT_EQ(unknown.at(40, 60)[0], 0);
  EXPECT_GT(Dark(unknown, 42, 54, 358, 75), 80);
  // Rows 1 and 4 show their names, the others what the list without endings shows.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(SameRect(unknown, two, 66, rows_y[i] + 1, 430, rows_y[i] + 23), i != 0 && i != 3) << i;
  EXPECT_TRUE(SameRect(unknown, two, 40, 52, 360, 77));
}

TEST_F(EndMode, WithEffectsOffTheListComesAndGoesAtOnce) {
  Picture("endm_bk.bmp", FlatBmp(200, 220, 240));
  g_bEffectsOff = 1;
  DumpAt(20, "at-once");
  KeyAt(40, "SPACE");
  const uint32_t start = Now();
  EXPECT_EQ(q->RunEndMode(), 0);
  EXPECT_LT(Now() - start, 150u);
  const DumpImage img = Dumped("at-once");
  ASSERT_TRUE(img.ok);
  EXPECT_EQ(std::vector<int>(img.at(900, 600), img.at(900, 600) + 3), (std::vector<int>{240, 220, 200}));
}

TEST_F(EndMode, WithoutItsBackgroundTheListDoesNotRun) {
  FillDisplay(5, 6, 7);
  const std::vector<uint8_t> before = DisplayBytes();
  const uint32_t start = Now();
  EXPECT_EQ(q->RunEndMode(), -1);
  EXPECT_LT(Now() - start, 5u);
  EXPECT_TRUE(Log("box").empty());
  EXPECT_EQ(DisplayBytes(), before);
}

// The menu's "back to title" is grey while the list runs, and asks again once it is gone.
TEST_F(EndMode, BackToTitleIsGreyWhileTheListRuns) {
  Picture("endm_bk.bmp", FlatBmp(200, 220, 240));
  At(500, "menu 112");
  ClickAt(600, 640, 360);
  EXPECT_EQ(q->RunEndMode(), 0);
  EXPECT_TRUE(Log("box").empty());
  EXPECT_FALSE(g_hMenu->Find(112)->grayed);
}

// Closing the window while the list runs asks through the yes/no box over the list; a yes ends the
// list with -1 and for good, a no leaves it running.
TEST_F(EndMode, ClosingTheWindowAsksOverTheList) {
  Picture("endm_bk.bmp", FlatBmp(200, 220, 240));
  Picture("end_yn.abm", YesNoSheet(5));
  At(500, "close");
  ClickAt(800, 748, 410);  // No
  DumpAt(1200, "still-listed");
  ClickAt(1300, 640, 650);
  EXPECT_EQ(q->RunEndMode(), 0);
  const DumpImage listed = Dumped("still-listed");
  ASSERT_TRUE(listed.ok);
  EXPECT_EQ(listed.at(900, 600)[0], 240);

  At(500, "close");
  ClickAt(800, 576, 410);  // Yes
  EXPECT_EQ(q->RunEndMode(), -1);
  EXPECT_EQ(Screens()->end.m_bQuit, 1);
  EXPECT_EQ(q->m_bQuit, 1);
  EXPECT_EQ(q->RunEndMode(), -1);
  EXPECT_TRUE(Log("box").empty());
}

class EndModeGame : public FixtureGame {};

// A global.dat that says two endings were reached, read at start-up: the list shows their names
// where a game without the file shows "　Unknown".
TEST_F(EndModeGame, TheNamesComeFromGlobalDat) {
  const std::vector<FixturePicture> pictures = {{"endm_bk.bmp", Store::kLoose, FlatBmp(200, 220, 240)}};
  const std::string script = "::START\n\nwait(100)\nfloat(6)\nwait(100000)\n";
  const std::string input = "1000 dump list\n" + Click(1200);
  const PlayRun plain = Play("plain", script, pictures, input, 2500);
  g_pGlobalVarList.Clear();
  SymAppendInt("end02", g_pGlobalVarList, 1);
  SymAppendInt("end05", g_pGlobalVarList, 1);
  SymAppendInt("end03", g_pGlobalVarList, 3);
  const std::vector<uint8_t> data = BuildGlobalData();
  g_pGlobalVarList.Clear();
  m_files = {{"save/global.dat", data}};
  const PlayRun reached = Play("reached", script, pictures, input, 2500);
  const DumpImage a = plain.Dump("list"), b = reached.Dump("list");
  ASSERT_TRUE(a.ok && b.ok);
  const int rows_y[] = {98, 126, 154, 196, 224};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(SameRect(a, b, 66, rows_y[i] + 1, 430, rows_y[i] + 23), i != 1 && i != 4) << i;
  EXPECT_TRUE(plain.Fields("box").empty());
  EXPECT_TRUE(reached.Fields("box").empty());
}

// The window can go while the list is up without a close request (the end of a headless run, a
// quit signal): the list ends with it and the program ends as after a confirmed quit.
TEST_F(EndModeGame, TheWindowGoingEndsTheList) {
  const PlayRun r = Play("limit", "::START\n\nfloat(6)\nwait(100000)\n",
                         {{"endm_bk.bmp", Store::kLoose, FlatBmp(200, 220, 240)}}, "", 1500);
  EXPECT_NE(r.First("limit"), -1);
  EXPECT_EQ(r.log.back().kind, "exit");
  EXPECT_LE(r.log.back().ms, 1600);
}

}  // namespace
