// wndon and wndoff on the virtual clock, cls, the window clears of the queue and the skip's
// restore of the line-wait icon.
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/scene_runner.h"
#include "scene/trans_runner.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "tests/window/window_fixture.h"

namespace {

using V = std::vector<int>;

// Runs wndon, wndoff and cls as script lines, and the page and line clears through the queue and
// the skip, then judges them by window state, virtual time and pixels. Each screen is filled with
// a colour of its own, so a pixel on the display tells which screen it was copied from. The
// background sprite has the scene's colour, so a composition rebuilt from the sprites can be told
// from one that was left alone. The tests set the engine's global state directly, and whatever the
// base class does not reset has to be put back by hand.
class FadeClear : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    Loose("frame.abm", WriteAbm32(200, 100, Solid(200, 100, 0, 0, 200, 255)));
    // A strip of four 16 x 16 cells, one below the other; the line-wait test relies on just one of
    // them being restored.
    Loose("icon.abm", WriteAbm32(16, 64, Solid(16, 64, 0, 0, 0, 255)));
    // At full opacity the frame's red byte of 200 reaches the display almost unchanged, which is
    // what the checks near 200 look for.
    g_nWindowOpacity = 100;
    ASSERT_TRUE(Script(
        "wnd(1)\n"
        "wnd(0,POS,100,400)\n"
        "wnd(0,SIZE,400,150)\n"
        "wnd(0,TXT,30,20,2,0,3,20)\n"
        "wnd(0,FRM,\"frame\",0,0)\n"
        "wnd(0,PP,\"icon\")\n"));
    w = g_ppMsgWindow[0].get();
    // A background, so that rebuilding the scene shows something of its own.
    Loose("bg.abm", WriteAbm24(1280, 720, Solid(1280, 720, 10, 20, 30, 255), true));
    MakeSprites(1);
    ASSERT_TRUE(LoadGraphic(SpriteAt(0), "bg", 0, nullptr, 0, 0));
    // Blue, green, red, alpha. The scene gets the same 10, 20, 30 as the bg picture, while the
    // composition keeps 50, 60, 70 until something rebuilds it from the sprites.
    Fill(g_pVsScene, 10, 20, 30, 255);
    Fill(g_pVsCompose, 50, 60, 70, 255);
    Fill(g_pVsPrevious, 5, 5, 5, 255);
    Fill(g_pVsDisplay, 1, 2, 3, 255);
  }
  void TearDown() override {
    // Several tests leave message mode 4 or 8 behind, and the mode is global, so it goes back to 1
    // here.
    g_nMsgMode = 1;
    WindowTest::TearDown();
  }
  // Runs the lines and gives the virtual time they took.
  uint32_t Timed(const std::string& lines) {
    const uint32_t start = plat::time_ms();
    EXPECT_TRUE(Script(lines));
    return plat::time_ms() - start;
  }
  CMsgWindow* w = nullptr;
};

}  // namespace

TEST_F(FadeClear, WndOnAndWndOffEndAtTheirDurationOrAtOnceWhenSkipping) {
  struct Case {
    const char* line;
    int msg_mode;
    int from_state, to_state;
    uint32_t least, most;  // virtual ms taken
  };
  // The two commands treat a duration of zero or less differently: wndon still takes about 100 ms,
  // wndoff takes no time at all. A window already in the state asked for costs exactly 0 ms. Modes
  // 4 and 8 cut a fade of 300 or 500 ms to at most 40. The 40 ms above each lower bound leave room
  // for the last step of the loop.
  const Case cases[] = {
      {"wndon(500)", 1, kWndDefined, kWndShown, 500, 540},
      {"wndon(0)", 1, kWndDefined, kWndShown, 100, 140},
      {"wndon(-7)", 1, kWndDefined, kWndShown, 100, 140},
      {"wndon(500)", 8, kWndDefined, kWndShown, 0, 40},
      {"wndon(500)", 1, kWndShown, kWndShown, 0, 0},
      {"wndoff(300)", 1, kWndShown, kWndDefined, 300, 340},
      {"wndoff(300)", 4, kWndShown, kWndDefined, 0, 40},
      {"wndoff(0)", 1, kWndShown, kWndDefined, 0, 0},
      {"wndoff(-5)", 1, kWndShown, kWndDefined, 0, 0},
      {"wndoff(300)", 1, kWndDefined, kWndDefined, 0, 0},
  };
  for (const Case& c : cases) {
    // The starting state is set directly, so no case depends on how the one before it ended.
    w->m_cState = c.from_state;
    g_nMsgMode = c.msg_mode;
    const uint32_t took = Timed(std::string(c.line) + "\n");
    EXPECT_GE(took, c.least) << c.line << " mode " << c.msg_mode;
    EXPECT_LE(took, c.most) << c.line << " mode " << c.msg_mode;
    EXPECT_EQ(w->m_cState, c.to_state) << c.line;
    // Whatever way the fade ends, nothing may stay pending and saving must be enabled again, or
    // the script would be held up after it.
    EXPECT_EQ(g_nPendState, 0u) << c.line;
    EXPECT_EQ(s_qor->m_bSaveEnabled, 1) << c.line;
  }
}

TEST_F(FadeClear, WndOnEndsWithTheWindowOnTheDisplayAndWndOffWithTheScene) {
  ASSERT_TRUE(Script("wndon(200)\n"));
  // The sprites rebuilt the composition under the window; the window came from the scene.
  EXPECT_NEAR(Px(g_pVsDisplay, 150, 450)[2], 200, 3);
  // The point (450, 520) is inside the window, which covers 100 to 499 by 400 to 549, but outside
  // the 200 x 100 frame, so it shows the bare backdrop.
  EXPECT_EQ(Bgr(g_pVsDisplay, 450, 520), (V{10, 20, 30}));
  // A shade that neither the bg sprite nor the composition has, so finding it after wndoff proves
  // the pixels came from the scene screen.
  Fill(g_pVsScene, 11, 22, 33, 255);
  ASSERT_TRUE(Script("wndoff(0)\n"));
  EXPECT_EQ(w->m_cState, kWndDefined);
  EXPECT_EQ(Bgr(g_pVsDisplay, 150, 450), (V{11, 22, 33}));
}

TEST_F(FadeClear, AnAbortedStepOrAnEndingProgramLeavesTheFadeAtOnce) {
  const int32_t app_state = g_App.m_nAppState;
  // Pass 0 raises the abort flag, pass 1 makes the program look as if it were ending.
  for (int which : {0, 1}) {
    w->m_cState = kWndDefined;
    if (which == 0) s_qor->m_bAbortStep = 1;
    else g_App.m_nAppState = APP_DESTROYED;
    const uint32_t took = Timed("wndon(5000)\n");
    EXPECT_LE(took, 40u) << which;
    // Leaving early does not undo the command: the window still ends as shown, though hardly any
    // of the 5000 ms went by.
    EXPECT_EQ(w->m_cState, kWndShown);
    s_qor->m_bAbortStep = 0;
    g_App.m_nAppState = app_state;
    g_nPendState = 0;
  }
}

TEST_F(FadeClear, WithoutACurrentWindowTheFadesGiveTheirBox) {
  g_nCurMsgWindow = -1;
  const size_t before = Boxes().size();
  ASSERT_TRUE(Script("wndon(100)\nwndoff(100)\n"));
  auto boxes = Boxes();
  // One box for each of the two commands, and the script still runs to its end.
  ASSERT_EQ(boxes.size(), before + 2);
  EXPECT_EQ(boxes.back(), "[デバッグ] カレントウィンドウが指定されていません。");
}

TEST_F(FadeClear, ClsSendsTheCursorHomeAndRedrawsTheWindow) {
  for (int ef : {0, 1}) {
    // Everything is moved away from the home position, which the TXT line of the set-up put at 30,
    // 20.
    w->m_sCurX = 300, w->m_sCurY = 90, w->m_cColumn = 7, w->m_cLine = 2;
    w->m_cState = kWndHidden;
    s_qor->m_bWindowsHiddenByEf = ef;
    Fill(g_pVsDisplay, 1, 2, 3, 255);
    ASSERT_TRUE(Script("cls(0)\n"));
    EXPECT_EQ((V{w->m_sCurX, w->m_sCurY, w->m_cColumn, w->m_cLine}), (V{30, 20, 0, 0}));
    EXPECT_EQ(g_nCmdIndex, -1);
    EXPECT_NEAR(Px(g_pVsDisplay, 150, 450)[2], 200, 3);
    // Bringing the layers back rebuilt the composition from the background.
    EXPECT_EQ(Bgr(g_pVsDisplay, 450, 520), (ef ? V{10, 20, 30} : V{50, 60, 70}));
    EXPECT_EQ(s_qor->m_bWindowsHiddenByEf, 0);
    // Only bringing the layers back shows the windows the player hid.
    EXPECT_EQ(w->m_cState, ef ? kWndShown : kWndHidden);
  }
}

TEST_F(FadeClear, AWindowClearAtTheQueueHeadStartsANewPage) {
  for (int type : {1, 2}) {
    for (uint32_t pend : {PND_EFFECT, PND_LOG}) {
      w->m_sCurX = 300, w->m_cLine = 2;
      g_pszPageText = "page";
      g_nPendState = pend;
      Fill(g_pVsDisplay, 1, 2, 3, 255);
      // The clear is only queued here; StepTransition carries it out and takes it off the head of
      // the queue.
      SetSceneAction(type);
      CBuffer display, previous, scene;
      VsView(g_pVsDisplay, &display);
      VsView(g_pVsPrevious, &previous);
      VsView(g_pVsScene, &scene);
      EXPECT_EQ(StepTransition(&display, &previous, &scene), 0);
      EXPECT_EQ(SceneHeadActionType(), 0) << type;
      EXPECT_EQ((V{w->m_sCurX, w->m_cLine}), (V{30, 0})) << type;
      EXPECT_TRUE(g_pszPageText.empty());
      // Pointers are compared, not text: the script cursor has to stand at the start of the line
      // buffer itself.
      EXPECT_EQ(g_RootContext.m_pszCursor, g_pszLineBuf.c_str());
      // The clear ends a pending effect but leaves a pending PND_LOG in place.
      EXPECT_EQ(g_nPendState, pend == PND_LOG ? PND_LOG : 0u);
      EXPECT_EQ(Bgr(g_pVsDisplay, 450, 520), (V{50, 60, 70})) << type;
    }
  }
}

TEST_F(FadeClear, SkippingAtAPageWaitClearsTheWindowOnTheNextFrame) {
  w->m_cState = kWndShown;
  w->m_sCurX = 300;
  g_nMsgMode = 8;
  g_nPendState = PND_FPROMPT;
  SkipWait();
  // The skip itself only queues action 2 and keeps the page wait pending; the window is cleared by
  // the frame callback below, so this has to be checked before that call.
  EXPECT_EQ(SceneHeadActionType(), 2);
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
  Fill(g_pVsDisplay, 1, 2, 3, 255);
  SceneFrameCallback();
  EXPECT_EQ(SceneHeadActionType(), 0);
  EXPECT_EQ(w->m_sCurX, 30);
  EXPECT_EQ(Bgr(g_pVsDisplay, 450, 520), (V{50, 60, 70}));
}

TEST_F(FadeClear, SkippingALineWaitRestoresTheIconsCell) {
  w->m_cState = kWndShown;
  w->m_LineIcon.m_sX = 250, w->m_LineIcon.m_sY = 120;  // outside the frame
  struct Case {
    int x, y;
    bool framed;
  };
  for (const Case& c : {Case{250, 120, false}, Case{20, 20, true}}) {
    w->m_LineIcon.m_sX = int16_t(c.x), w->m_LineIcon.m_sY = int16_t(c.y);
    Fill(g_pVsDisplay, 1, 2, 3, 255);
    g_nPendState = PND_PROMPT;
    SkipWait();
    EXPECT_EQ(g_nPendState, 0u);
    // The icon's place is relative to the window at (100, 400): 250, 120 becomes (350, 520),
    // beyond the frame, and 20, 20 becomes (120, 420), on it.
    const int x = 100 + c.x, y = 400 + c.y;
    // One cell of 16 x 16: the composition, with the frame blended again where it lies.
    if (c.framed) {
      EXPECT_NEAR(Px(g_pVsDisplay, x, y)[2], 200, 3);
      EXPECT_NEAR(Px(g_pVsDisplay, x + 15, y + 15)[2], 200, 3);
    } else {
      EXPECT_EQ(Bgr(g_pVsDisplay, x, y), (V{50, 60, 70}));
      EXPECT_EQ(Bgr(g_pVsDisplay, x + 15, y + 15), (V{50, 60, 70}));
    }
    // The first pixels below and to the right of the cell keep the display's fill. In the framed
    // case they lie on the frame too, so the blend has to be clipped to the cell.
    EXPECT_EQ(Bgr(g_pVsDisplay, x, y + 16), (V{1, 2, 3}));
    EXPECT_EQ(Bgr(g_pVsDisplay, x + 16, y), (V{1, 2, 3}));
  }
  // A window the player hid refuses the skip.
  w->m_cState = kWndHidden;
  g_nPendState = PND_PROMPT;
  SkipWait();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(g_nMsgMode, 1);
}

TEST_F(FadeClear, ResetsReturnWindowsToDefinedWithTheCursorHome) {
  MakeMsgWindowTable(2);
  for (auto& win : g_ppMsgWindow) {
    win->m_sHomeX = 5, win->m_sCurX = 99, win->m_cState = kWndShown;
  }
  // Only the first window is reset by this call; the second stays shown until SceneResetCallback.
  ResetSceneAfterLoad();
  EXPECT_EQ((V{g_ppMsgWindow[0]->m_cState, g_ppMsgWindow[0]->m_sCurX, g_ppMsgWindow[1]->m_cState}),
            (V{kWndDefined, 5, kWndShown}));
  SceneResetCallback();
  EXPECT_EQ((V{g_ppMsgWindow[1]->m_cState, g_ppMsgWindow[1]->m_sCurX}), (V{kWndDefined, 5}));
}
