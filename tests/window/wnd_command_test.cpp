// What `wnd` and `wbl` store in the window records, and the bad values scripts can give them.
#include "app/core/window.h"
#include "script/system_data.h"
#include "tests/window/window_fixture.h"

namespace {

// Writes a fixed set of loose pictures before each test, which script lines then name without an
// extension. The expected numbers below rest on their sizes: the frame is 300 by 120, the small
// one 50 by 40, the icon 16 by 64, and the button 40 by 60 in three bands of 20 rows. Change a
// size here and the growth and cell counts change with it.
class WndCommand : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    Loose("frame.abm", WriteAbm32(300, 120, Solid(300, 120, 10, 20, 30, 200)));
    Loose("small.abm", WriteAbm32(50, 40, Solid(50, 40, 1, 2, 3, 255)));
    Loose("icon.abm", WriteAbm32(16, 64, Solid(16, 64, 9, 9, 9, 255)));
    Loose("wide.bmp", WriteBmp24(64, 16, Solid(64, 16, 9, 9, 9, 255), true));
    Loose("btn.bmp", WriteBmp24(40, 60, Bands(40, 20, 3), true));
    Loose("ind.abm", WriteAbm32(8, 8, Solid(8, 8, 1, 1, 1, 255)));
    // Two frames in one sequence. The bad-image test needs this file to exist and still be refused
    // as a page icon, with a read error where a missing file gives an open error.
    AbmFrame f;
    f.bgra = Solid(16, 16, 5, 5, 5, 255);
    Loose("anim.abm", WriteAbmFrames(1, 16, 16, 0, {f, f}, {AbmSequence{0, 0, {0, 1}}}));
  }
};

}  // namespace

TEST_F(WndCommand, EachPropertyStoresItsFields) {
  // Window 0 takes the layout properties and window 1 the pictures, so a value landing in the
  // wrong record shows up.
  ASSERT_TRUE(Script(
      "wnd(2)\n"
      "wnd(0,SIZE,400,150)\n"
      "wnd(0,POS,40,500)\n"
      "wnd(0,TXT,30,20,4,2,3,22)\n"
      "wnd(0,ADD,5,6,70,80,0x123456)\n"
      "wnd(1,FP,\"icon\",900,100)\n"
      "wnd(1,PP,\"icon\")\n"
      "wnd(1,BTN,\"btn\",\"automode\",10,12,\"ind\",3,4)\n"
      "wnd(1,BTN,\"btn\",\"calllog\",60,12)\n"));
  ASSERT_EQ(g_ppMsgWindow.size(), 2u);
  EXPECT_EQ(g_nCurMsgWindow, 0);
  const CMsgWindow& a = *g_ppMsgWindow[0];
  EXPECT_EQ(a.m_cState, kWndDefined);
  EXPECT_EQ((std::vector<int>{a.m_sWidth, a.m_sHeight, a.m_sX, a.m_sY}), (std::vector<int>{400, 150, 40, 500}));
  // TXT gives home x, home y, line spacing, character spacing, lines and characters per line, in
  // that order. The text cursor has to start at the home position, hence 30, 20 twice.
  EXPECT_EQ((std::vector<int>{a.m_sHomeX, a.m_sHomeY, a.m_sCurX, a.m_sCurY, a.m_cLineSpacing, a.m_cCharSpacing,
                              a.m_cLinesPerPage, a.m_cCharsPerLine}),
            (std::vector<int>{30, 20, 30, 20, 4, 2, 3, 22}));
  // The colour 0x123456 splits into red 0x12, green 0x34 and blue 0x56. ADD has no opacity value
  // here, so the window takes the global one.
  EXPECT_EQ((std::vector<int>{a.m_sAreaX, a.m_sAreaY, a.m_sAreaW, a.m_sAreaH, a.m_byTintR, a.m_byTintG, a.m_byTintB,
                              a.m_cOpacity}),
            (std::vector<int>{5, 6, 70, 80, 0x12, 0x34, 0x56, g_nWindowOpacity}));
  const CMsgWindow& b = *g_ppMsgWindow[1];
  EXPECT_EQ(b.m_sWidth, 0);  // the other window kept its own
  // Square cells stacked downward: 16 wide and 64 high are four cells, the first shown.
  EXPECT_EQ((std::vector<int>{b.m_PageIcon.m_sX, b.m_PageIcon.m_sY, b.m_PageIcon.m_cCellsM1, b.m_PageIcon.m_cCell,
                              b.m_nPageIconMode, b.m_LineIcon.m_cCellsM1}),
            (std::vector<int>{900, 100, 3, 0, 0, 3}));
  ASSERT_EQ(b.m_Buttons.size(), 2u);
  const CButtonSprite& b0 = *b.m_Buttons[0];
  EXPECT_EQ(b0.m_szCommand, "automode");
  // Cell counts are stored less one, so the three bands of the button picture read as 2.
  EXPECT_EQ((std::vector<int>{b0.m_sX, b0.m_sY, b0.m_cCellsM1, b0.m_cCell, b0.m_nPress}), (std::vector<int>{10, 12, 2, 0, 0}));
  // The last three values of the first BTN line name and place an indicator. The second line stops
  // after its position, and its pointer must stay null.
  ASSERT_NE(b0.m_pIndicator, nullptr);
  EXPECT_EQ((std::vector<int>{b0.m_pIndicator->m_sX, b0.m_pIndicator->m_sY, b0.m_pIndicator->m_cSystem}),
            (std::vector<int>{3, 4, 1}));
  EXPECT_EQ(b.m_Buttons[1]->m_szCommand, "calllog");
  EXPECT_EQ(b.m_Buttons[1]->m_pIndicator, nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(WndCommand, CountsBelowOneGiveTheBoxAndOneWindow) {
  struct Case {
    std::string line;
    size_t windows;
    bool box;
  };
  const Case cases[] = {{"wnd(3)", 3, false}, {"wnd(0)", 1, true}, {"wnd(-4)", 1, true}, {"wnd()", 1, true}};
  for (const Case& c : cases) {
    // Empties the table and the current index, so that what is checked afterwards comes from this
    // case's line and not from the one before.
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
    // Boxes pile up over the whole test, so each case compares the count with the one taken before
    // its script.
    const size_t before = Boxes().size();
    ASSERT_TRUE(Script(c.line + "\n")) << c.line;
    EXPECT_EQ(g_ppMsgWindow.size(), c.windows) << c.line;
    EXPECT_EQ(g_nCurMsgWindow, 0) << c.line;
    for (auto& w : g_ppMsgWindow) EXPECT_EQ(w->m_cState, kWndDefined);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size() - before, c.box ? 1u : 0u) << c.line;
    if (c.box) {
      EXPECT_EQ(boxes.back(), "[デバッグ] wnd 数指定に 0 以下は渡せません。");
    }
  }
}

TEST_F(WndCommand, MinusOneAppliesToEveryWindowAndABadIndexToNone) {
  ASSERT_TRUE(Script(
      "wnd(3)\n"
      "wnd(-1,POS,7,8)\n"
      "wnd(-1,FRM,\"frame\",2,3)\n"
      "wnd(5,SIZE,1,1)\n"
      "wnd(-2,SIZE,1,1)\n"
      "wnd(-1,BTN,\"btn\",\"x\",0,0)\n"
      "wnd(0,BTN,\"btn\",\"y\",0,0)\n"
      "wnd(-1,BTN,\"\")\n"
      "wnd(-1,FRM,\"\")\n"));
  for (auto& w : g_ppMsgWindow) {
    EXPECT_EQ(w->m_sX, 7);
    EXPECT_EQ(w->m_sY, 8);
    EXPECT_TRUE(w->HasFrame());
    EXPECT_EQ(w->m_Frame.m_sX, 2);
    // The width was 0 until the frame raised it to 300. The SIZE lines for windows 5 and -2 come
    // after the frame, so a width of 1 would show that one of them had reached a window.
    EXPECT_EQ(w->m_sWidth, 300);
    EXPECT_TRUE(w->m_Buttons.empty() || w == g_ppMsgWindow[0]);  // BTN with -1 does nothing
  }
  // Nor does an empty BTN or FRM for every window.
  EXPECT_EQ(g_ppMsgWindow[0]->m_Buttons.size(), 1u);
}

TEST_F(WndCommand, AFrameGrowsTheWindowAndAnEmptyNameClearsIt) {
  struct Case {
    int w, h;
    const char* frame;
    int want_w, want_h;
  };
  // Each side is settled on its own as the larger of window and picture: 100 by 300 with the 300
  // by 120 frame gives 300 by 300, and 100 by 30 with the 50 by 40 picture gives 100 by 40.
  const Case cases[] = {{100, 50, "frame", 300, 120}, {500, 200, "frame", 500, 200}, {100, 300, "frame", 300, 300},
                        {100, 30, "small", 100, 40}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Script("wnd(1)\nwnd(0,SIZE," + std::to_string(c.w) + "," + std::to_string(c.h) + ")\nwnd(0,FRM,\"" +
                       c.frame + "\",4,5)\n"));
    const CMsgWindow& w = *g_ppMsgWindow[0];
    EXPECT_EQ(w.m_sWidth, c.want_w) << c.frame << " " << c.w;
    EXPECT_EQ(w.m_sHeight, c.want_h) << c.frame << " " << c.h;
  }
  // There is no wnd(1) in this script, so it works on the window the last case left behind: 100
  // wide, with the small picture as its frame.
  ASSERT_TRUE(Script("wnd(0,FRM,\"\")\n"));
  EXPECT_FALSE(g_ppMsgWindow[0]->HasFrame());
  EXPECT_TRUE(g_ppMsgWindow[0]->m_Frame.m_szName.empty());
  EXPECT_EQ(g_ppMsgWindow[0]->m_sWidth, 100);  // the size stays
}

TEST_F(WndCommand, APageIconWithMinusOneFollowsTheText) {
  struct Case {
    int x, y, mode;
  };
  // A -1 in either coordinate is enough for mode -1, while 0, 0 is an ordinary fixed place with
  // mode 0.
  for (const Case& c : {Case{-1, 100, -1}, Case{100, -1, -1}, Case{-1, -1, -1}, Case{0, 0, 0}, Case{300, 20, 0}}) {
    ASSERT_TRUE(Script("wnd(1)\nwnd(0,FP,\"icon\"," + std::to_string(c.x) + "," + std::to_string(c.y) + ")\n"));
    EXPECT_EQ(g_ppMsgWindow[0]->m_nPageIconMode, c.mode) << c.x << "," << c.y;
  }
}

TEST_F(WndCommand, ButtonsAppendAndAnEmptyNameFreesTheList) {
  ASSERT_TRUE(Script(
      "wnd(1)\n"
      "wnd(0,BTN,\"btn\",\"a\",0,0)\n"
      "wnd(0,BTN,\"btn\",\"b\",50,0)\n"
      "wnd(0,BTN,\"btn\",\"c\",100,0)\n"));
  ASSERT_EQ(g_ppMsgWindow[0]->m_Buttons.size(), 3u);
  EXPECT_EQ(g_ppMsgWindow[0]->m_Buttons[2]->m_szCommand, "c");
  // The table outlives the script that made it, so this second script finds the three buttons
  // still there.
  ASSERT_TRUE(Script("wnd(0,BTN,\"\")\n"));
  EXPECT_TRUE(g_ppMsgWindow[0]->m_Buttons.empty());
}

TEST_F(WndCommand, BadImagesLeaveTheirPartEmptyAfterTheLoadersBox) {
  struct Case {
    std::string line;
    std::string box;
  };
  const Case cases[] = {
      {"wnd(0,FRM,\"nothere\",0,0)", "[ファイルオープンエラー] 不正なグラフィック指定：nothere"},
      {"wnd(0,FP,\"anim\",0,0)", "[ファイルリードエラー] 不正なグラフィック指定：anim"},
      {"wnd(0,PP,\"nothere\")", "[ファイルオープンエラー] 不正なグラフィック指定：nothere"},
      {"wnd(0,BTN,\"nothere\",\"a\",0,0)", "[ファイルオープンエラー] 不正なグラフィック指定：nothere"},
  };
  for (const Case& c : cases) {
    // Loads good pictures into all three parts first. An empty part after the bad line then proves
    // that a failed load drops the old picture instead of keeping it.
    ASSERT_TRUE(Script("wnd(1)\nwnd(0,FRM,\"frame\",0,0)\nwnd(0,FP,\"icon\",1,1)\nwnd(0,PP,\"icon\")\n"));
    // Counted between the two scripts, so that exactly one box must come from the bad line alone.
    const size_t before = Boxes().size();
    ASSERT_TRUE(Script(c.line + "\n")) << c.line;
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.line;
    EXPECT_EQ(boxes.back(), c.box);
    const CMsgWindow& w = *g_ppMsgWindow[0];
    // The property name inside the line tells which part must be empty. The other pictures must
    // still be there, since a failed load may touch its own part and nothing else.
    const bool frame = c.line.find("FRM") != std::string::npos, page = c.line.find("FP") != std::string::npos;
    const bool line = c.line.find("PP") != std::string::npos, button = c.line.find("BTN") != std::string::npos;
    EXPECT_EQ(w.HasFrame(), !frame) << c.line;
    EXPECT_EQ(w.m_PageIcon.m_szName.empty() && w.m_PageIcon.m_Pixels.empty(), page) << c.line;
    EXPECT_EQ(w.m_LineIcon.m_szName.empty(), line) << c.line;
    EXPECT_TRUE(w.m_Buttons.empty() || !button) << c.line;
  }
}

TEST_F(WndCommand, HugeAndNegativeValuesNeverReachPastTheScreen) {
  ASSERT_TRUE(Script(
      "wnd(100000)\n"
      "wnd(1)\n"
      "wnd(0,SIZE,99999999,-99999999)\n"
      "wnd(0,POS,-2000000000,2000000000)\n"
      "wnd(0,TXT,99999999,-99999999,300,-300,100000,-5)\n"
      "wnd(0,PP,\"wide\")\n"));
  ASSERT_EQ(g_ppMsgWindow.size(), 1u);  // the huge table was refused
  CMsgWindow& w = *g_ppMsgWindow[0];
  // Values are held at the 16-bit limits, not cut to their low bits: 99999999 is 0x5F5E0FF, whose
  // low 16 bits would read as -7937.
  EXPECT_EQ(w.m_sWidth, 32767);
  EXPECT_EQ(w.m_sHeight, -32768);
  EXPECT_EQ(w.m_sX, -32768);
  // An icon wider than tall still has its one cell.
  EXPECT_EQ(w.m_LineIcon.m_cCellsM1, 0);
  // Marks the window as shown by hand and then draws and restores it with its extreme size and
  // place. These calls have no expectations of their own; the test passes by getting through them.
  w.m_cState = kWndShown;
  DrawMsgWindowFrame(kScrCompose, &w, kScrDisplay);
  RedrawMsgWindow(&w, 99, 1);
  RestoreLineWaitIcon();
  HideMsgLayer(1);
  HideMsgLayer(0);
  // A window of 600 by 200 at 1200, 650 runs past both the right and the bottom edge of 1280 by
  // 720. It is then cleared by its index, by one beyond the table and by -1.
  ASSERT_TRUE(Script("wnd(0,SIZE,600,200)\nwnd(0,POS,1200,650)\ncls(0)\ncls(7)\ncls(-1)\n"));
}

TEST_F(WndCommand, TheBacklogWindowStartsAsTheTableSaysAndWblChangesIt) {
  const CMsgWindow& w = *g_pLogWindow;
  EXPECT_EQ((std::vector<int>{w.m_sX, w.m_sY, w.m_sWidth, w.m_sHeight, w.m_cTint, w.m_sHomeX, w.m_sHomeY, w.m_sCurX,
                              w.m_sCurY, w.m_cCharSpacing, w.m_cLineSpacing, w.m_cCharsPerLine, w.m_cLinesPerPage}),
            (std::vector<int>{0, 0, 1280, 720, 32, 30, 24, 30, 24, 0, 3, 24, 20}));
  // The slots are numbered 0 to 4. Unlike wnd, which appends its buttons, wbl names the slot to
  // fill; the script below uses slot 2 and then 5, one past the last.
  ASSERT_EQ(g_ppLogButton.size(), 5u);
  for (auto& b : g_ppLogButton) EXPECT_TRUE(b->m_szName.empty());

  // Set before the script because the line count checked below is worked out from it.
  g_nFontSize = 20;
  ASSERT_TRUE(Script(
      "wbl(SIZE,1000,600)\n"
      "wbl(POS,100,50)\n"
      "wbl(TXT,40,30,4,1,99,26)\n"
      "wbl(ADD,1,2,3,4,0xAABBCC,45)\n"
      "wbl(BTN,\"btn\",2,300,400)\n"
      "wbl(BTN,\"btn\",5,0,0)\n"
      "wbl(FRM,\"frame\",6,7)\n"));
  EXPECT_EQ((std::vector<int>{w.m_sX, w.m_sY, w.m_sWidth, w.m_sHeight, w.m_sHomeX, w.m_sHomeY, w.m_cLineSpacing,
                              w.m_cCharSpacing, w.m_cCharsPerLine}),
            (std::vector<int>{100, 50, 1000, 600, 40, 30, 4, 1, 26}));
  // The 99 in the TXT line is not taken; the count comes from the height. 60 is twice the home y
  // of 30, and 24 is the font size 20 plus the spacing 4, so 540 / 24 gives 22 whole lines.
  EXPECT_EQ(w.m_cLinesPerPage, (600 - 60) / 24);
  // Here ADD carries a sixth value, the opacity 45, which wnd's form lacks.
  EXPECT_EQ((std::vector<int>{w.m_byTintR, w.m_byTintG, w.m_byTintB, w.m_cOpacity}),
            (std::vector<int>{0xAA, 0xBB, 0xCC, 45}));
  const CButtonSprite& b = *g_ppLogButton[2];
  EXPECT_EQ((std::vector<int>{b.m_sX, b.m_sY, b.m_cCellsM1, b.m_cCell}), (std::vector<int>{300, 400, 2, 0}));
  EXPECT_TRUE(w.HasFrame());
  // A line of no height keeps the page's line count.
  g_nFontSize = -4;
  // Font size -4 plus spacing 4 makes a line height of 0, which cannot be divided by, so the 22
  // from before has to stand.
  ASSERT_TRUE(Script("wbl(TXT,40,30,4,1,99,26)\n"));
  EXPECT_EQ(w.m_cLinesPerPage, (600 - 60) / 24);
  g_nFontSize = 20;
}

TEST_F(WndCommand, WblZeroOpensTheBacklogAsAWheelStepWould) {
  plat::Msg drained;
  // Empties the queue, so that the message read after the script can only have come from it.
  while (plat::peek_message(drained)) {
  }
  HWND saved = g_hWnd;
  // The engine's window handle points at the test window while the script runs and is put back
  // afterwards.
  g_hWnd = Window();
  ASSERT_TRUE(Script("wbl(0)\nwbl(3,1,2)\n"));
  g_hWnd = saved;
  plat::Msg m;
  ASSERT_TRUE(plat::peek_message(m));
  // The high word of wParam holds the wheel movement, so 0x10000 is a movement of 1. The script
  // has two wbl lines but one message is expected: the form with several numbers posts nothing.
  EXPECT_EQ((std::vector<uint64_t>{m.message, m.wParam, uint64_t(m.lParam)}),
            (std::vector<uint64_t>{WM_MOUSEWHEEL, 0x10000, 0}));
  EXPECT_FALSE(plat::peek_message(m));
}

TEST_F(WndCommand, RandomPropertiesNeverBreakTheDrawing) {
  // Every property with values from all over the 32-bit range, on good and bad images, each
  // followed by the drawing and the restores.
  uint32_t seed = 12345;
  // A fixed seed gives the same script on each run, so a failure can be repeated. The low eight
  // bits are dropped because in this kind of generator they repeat after short cycles.
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  // Gathers the edges where arithmetic tends to break: around zero, the screen size, the 16-bit
  // limits, one step past 16 bits, and nearly the whole 32-bit range.
  const int64_t values[] = {0, 1, -1, 2, 7, 100, 719, 1279, 1280, 32767, -32768, 65536, 2147483647, -2147483647};
  const char* images[] = {"\"frame\"", "\"small\"", "\"icon\"", "\"wide\"", "\"anim\"", "\"nothere\"", "\"\"", "5"};
  const int props[] = {1, 2, 4, 5, 6, 7, 8, 9, 3};
  std::string script = "wnd(3)\n";
  for (int i = 0; i < 150; ++i) {
    const int prop = props[next() % 9];
    // Indices run from -1 to 3: every window, the three of the first table, and one beyond it.
    std::string line = "wnd(" + std::to_string(int(next() % 5) - 1) + "," + std::to_string(prop);
    for (int a = 0; a < 7; ++a) {
      // Properties 6 to 9 take a picture first, and 9 takes another as its fifth value, the layout
      // of a BTN line with its indicator. Numbers fill the other places.
      const bool image = (prop >= 6 && prop <= 9 && a == 0) || (prop == 9 && a == 4);
      line += ",";
      line += image ? images[next() % 8] : std::to_string(values[next() % 14]);
    }
    // Property 3 stands for a new table instead, with a count from -2 to 3, so later lines may
    // meet fewer windows than they name.
    if (prop == 3) line = "wnd(" + std::to_string(int(next() % 6) - 2) + ")";
    script += line + ")\n";
    if (i % 10 == 9) script += "cls(" + std::to_string(int(next() % 5) - 1) + ")\n";
  }
  ASSERT_TRUE(Script(script));
  // Whatever records the script has left are forced to the shown state and drawn, since bad values
  // may do no harm until drawing uses them.
  for (auto& w : g_ppMsgWindow) {
    g_nCurMsgWindow = 0;
    w->m_cState = kWndShown;
    DrawMsgWindowFrame(kScrCompose, w.get(), kScrDisplay);
    RestoreLineWaitIcon();
    RestoreWaitIcon(w.get(), w->m_PageIcon, 3);
    DrawOutlinedCharInWindow("\x82\xA0");
  }
  HideMsgLayer(1);
  HideMsgLayer(0);
}
