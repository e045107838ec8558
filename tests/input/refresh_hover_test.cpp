// The refresh's wait icon and skip page turn, the choice hover, the menu bar in full screen, and
// a game window that is not active.
#include <cstring>

#include "input_fixture.h"
#include "platform/messages.h"
#include "scene/hover.h"
#include "scene/typewriter.h"

namespace input_test {
namespace {

class RefreshHover : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4) std::memcpy(g_pComposeBits + i, "\x44\x55\x66\xFF", 4);
  }
  void TearDown() override {
    g_nScreenMode = 0;
    InputTest::TearDown();
  }
};

const std::vector<Bgr> kCells = {{0, 0, 100}, {0, 0, 110}, {0, 0, 120}, {0, 0, 130}};

int CellAt(int x, int y) {
  const Bgr c = Display(x, y);
  for (size_t i = 0; i < kCells.size(); ++i)
    if (c == kCells[i]) return int(i);
  return -1;
}

TEST_F(RefreshHover, TheWaitIconShowsItsCellsFromTheLastEvery66Ms) {
  struct Case {
    const char* what;
    uint32_t state;
    int32_t window_state;
    bool animates;
  } cases[] = {
      {"page wait, page icon", PND_FPROMPT, kWndShown, true},
      {"line wait, line icon", PND_PROMPT, kWndShown, true},
      {"hidden window", PND_FPROMPT, kWndHidden, false},
      {"typing", PND_MSGOUT, kWndShown, false},
  };
  for (const Case& c : cases) {
    std::memset(g_pDisplayBits, 0, size_t(1280) * 720 * 4);
    CMsgWindow* w = AddWindow(c.window_state);
    MakeImage(c.state == PND_PROMPT ? w->m_LineIcon : w->m_PageIcon, 16, 16, kCells, "icon");
    CSprite& icon = c.state == PND_PROMPT ? w->m_LineIcon : w->m_PageIcon;
    icon.m_sX = 500, icon.m_sY = 200;
    g_nPendState = c.state;
    g_dwIconTime = 0;  // as the typewriter leaves it when the wait starts
    std::vector<int> runs;
    std::vector<uint32_t> run_ms;
    uint32_t started = 0;
    for (int i = 0; i < 40; ++i) {
      RefreshScreen();
      const int cell = CellAt(608, 608);
      const uint32_t now = runner->Clock().Now();
      if (runs.empty() || runs.back() != cell) {
        if (!runs.empty()) run_ms.push_back(now - started);
        runs.push_back(cell);
        started = now;
      }
      runner->Clock().Sleep(33);
    }
    if (!c.animates) {
      EXPECT_EQ(runs, (std::vector<int>{-1})) << c.what;
    } else {
      ASSERT_GE(runs.size(), 8u) << c.what;
      EXPECT_EQ(std::vector<int>(runs.begin(), runs.begin() + 8), (std::vector<int>{3, 2, 1, 0, 3, 2, 1, 0})) << c.what;
      for (uint32_t ms : run_ms) {
        EXPECT_GE(ms, 66u) << c.what;
        EXPECT_LE(ms, 99u) << c.what;
      }
      // The window's picture shows it too.
      const uint8_t* pic = plat::window_picture(g_hWnd);
      EXPECT_EQ(pic[(size_t(608) * 1280 + 608) * 4 + 2], 100 + 10 * runs.back()) << c.what;
    }
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(RefreshHover, UnderSkippingAPageWaitSeenByTheRefreshTurnsThePage) {
  CMsgWindow* w = AddWindow();
  MakeImage(w->m_PageIcon, 16, 16, kCells, "icon");
  g_pszPageText = "page";
  g_nPendState = PND_PROMPT;
  g_nMsgMode = MSG_SKIP;
  RefreshScreen();
  EXPECT_EQ(SceneHeadActionType(), 0);  // a line wait queues nothing
  g_nPendState = PND_FPROMPT;
  RefreshScreen();
  EXPECT_EQ(SceneHeadActionType(), 1);
  EXPECT_EQ(CellAt(100 + 8, 400 + 8), -1);  // no icon while skipping
  SceneFrameCallback();
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(SceneHeadActionType(), 0);
  EXPECT_EQ(g_pszPageText, "");
}

TEST_F(RefreshHover, TheChoiceHighlightFollowsTheCursor) {
  CMsgWindow* w = AddWindow();
  ThreeChoices(w);
  const POINT on1 = ChoiceCentre(w, 1);
  SetDisplay(on1.x + 50, on1.y, {1, 1, 1});
  MoveTo(on1);
  UpdateMsgHover();
  EXPECT_EQ(g_nChoiceHover, 1);
  EXPECT_EQ(Display(on1.x + 50, on1.y), (Bgr{0x44, 0x55, 0x66}));  // the item drawn again
  // Onto the highlighted choice again: nothing is drawn.
  SetDisplay(on1.x + 50, on1.y, {1, 1, 1});
  MoveTo(on1.x + 10, on1.y + 2);
  UpdateMsgHover();
  EXPECT_EQ(Display(on1.x + 50, on1.y), (Bgr{1, 1, 1}));
  // Between the items' edges the first of two takes the cursor.
  MoveTo(ChoiceRect(w, 2).left, ChoiceRect(w, 2).top);
  UpdateMsgHover();
  EXPECT_EQ(g_nChoiceHover, 1);
  MoveTo(ChoiceRect(w, 2).left, ChoiceRect(w, 2).top + 1);
  UpdateMsgHover();
  EXPECT_EQ(g_nChoiceHover, 2);
  // Off every choice: the highlight goes.
  MoveTo(50, 50);
  UpdateMsgHover();
  EXPECT_EQ(g_nChoiceHover, -1);
}

TEST_F(RefreshHover, AnInactiveGameWindowChangesNoHover) {
  CMsgWindow* w = AddWindow();
  ThreeChoices(w);
  MoveTo(ChoiceCentre(w, 0));
  plat::note_native_iconic(g_hWnd, true);
  UpdateMsgHover();
  EXPECT_EQ(g_nChoiceHover, -1);
  int32_t x, y;
  EXPECT_EQ(UpdateMenuBarByCursor(g_hWnd, &x, &y), 0);
  g_nPendState = PND_BTNSLCT;
  AddScriptButton(600, 100);
  MoveTo(620, 110);
  UpdateMsgHover();
  EXPECT_EQ(g_ppButton[0]->m_cCell, 0);
  plat::note_native_iconic(g_hWnd, false);
  UpdateMsgHover();
  EXPECT_EQ(g_ppButton[0]->m_cCell, 1);
}

TEST_F(RefreshHover, InFullScreenTheMenuBarFollowsTheTopBand) {
  plat::set_menu(g_hWnd, nullptr);
  g_bMenuShown = 0;
  struct Step {
    int32_t mode;
    int32_t y;
    bool shown;
  } steps[] = {{1, 300, false}, {1, 10, true}, {1, 5, true}, {1, 11, false}, {2, 0, true}, {2, 400, false}, {0, 0, false}};
  for (const Step& s : steps) {
    g_nScreenMode = s.mode;
    MoveTo(640, s.y);
    int32_t x = -1, y = -1;
    ASSERT_EQ(UpdateMenuBarByCursor(g_hWnd, &x, &y), 1);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(g_bMenuShown, s.shown ? 1 : 0) << s.mode << " " << s.y;
    EXPECT_EQ(plat::get_menu(g_hWnd) != nullptr, s.shown) << s.mode << " " << s.y;
  }
}

}  // namespace
}  // namespace input_test

namespace input_test {
namespace {

// A frame of one colour (9, 8, 7) in each image kind a frame may have.
void MakeFrame(CSprite& f, int kind, int w, int h) {
  MakeImage(f, w, h, {{9, 8, 7}}, "frame");
  if (kind == 8 || kind == -8) {
    f.m_cKind = int8_t(kind);
    f.m_Pixels.assign(size_t(w) * h, 1);
    f.m_Palette.assign(1024, 0);
    f.m_Palette[4] = 9, f.m_Palette[5] = 8, f.m_Palette[6] = 7;
    if (kind == -8) f.m_Alpha.assign(size_t(w) * h, 255);
  } else if (kind == 32) {
    f.m_cKind = 32;
  }
}

TEST_F(RefreshHover, EveryFrameKindGivesItsPartBack) {
  for (int kind : {8, -8, 24, 32}) {
    CMsgWindow* w = AddWindow();
    MakeFrame(w->m_Frame, kind, 200, 250);
    ThreeChoices(w);
    std::memset(g_pDisplayBits, 0, size_t(1280) * 720 * 4);
    SelectChoice(w, -1, 0, nullptr);
    const Bgr got = Display(150, 440);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[size_t(k)], 9 - k, kind == 32 ? 1 : 0) << kind;
    EXPECT_EQ(Display(350, 440), (Bgr{0x44, 0x55, 0x66})) << kind;
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(RefreshHover, AHighlightedItemGetsItsPartOfTheFrameBack) {
  CMsgWindow* w = AddWindow();
  // A frame that covers the window's left 200 pixels only: the items reach past it.
  MakeImage(w->m_Frame, 200, 250, {{9, 8, 7}}, "frame");
  ThreeChoices(w);
  std::memset(g_pDisplayBits, 0, size_t(1280) * 720 * 4);
  RECT r;
  SelectChoice(w, -1, 1, &r);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 462);
  EXPECT_EQ(r.right, 400);
  EXPECT_EQ(r.bottom, 494);
  EXPECT_EQ(g_nChoiceHover, 1);
  EXPECT_EQ(Display(150, 470), (Bgr{9, 8, 7}));        // under the frame
  EXPECT_EQ(Display(350, 470), (Bgr{0x44, 0x55, 0x66}));  // beyond it: the composition screen
  EXPECT_EQ(Display(150, 460), (Bgr{0, 0, 0}));          // the item above is left alone
  // The old item is restored the same way when the highlight moves on.
  std::memset(g_pDisplayBits, 0, size_t(1280) * 720 * 4);
  SelectChoice(w, 1, 2, &r);
  EXPECT_EQ(Display(150, 470), (Bgr{9, 8, 7}));
  // Below the new label's glyphs.
  EXPECT_EQ(Display(150, 523), (Bgr{9, 8, 7}));
  EXPECT_EQ(g_nChoiceHover, 2);
}

}  // namespace
}  // namespace input_test
