// The message screen's handlers by wait state: what a click, cancel and the decide press do, the
// boxes without a window, the player's hide toggle, auto mode over a system button.
#include "input_fixture.h"

#include "scene/typewriter.h"

namespace input_test {
namespace {

using MsgInput = InputTest;

// Sends clicks, presses, cancels and keys to the message handlers in one wait state after another,
// and checks which waits end, which stay and what becomes of the message mode. The wait state is
// set by hand; the input then comes from a direct handler call, from the input dispatch through
// Press, or from a scene frame in auto mode. Window states, page text, pixels and the runner's log
// show the side effects.
enum WindowKind { kNone, kShown, kHidden };

TEST_F(MsgInput, WhatAClickDoesByState) {
  struct Case {
    const char* what;
    uint32_t state;
    int32_t mode;
    // 1 for a real click, 0 for an emulated one such as auto mode makes.
    int32_t real;
    WindowKind window;
    uint32_t state_after;
    int32_t mode_after;
  } cases[] = {
      {"click wait ends", PND_CLICK, MSG_NORMAL, 1, kShown, 0, MSG_NORMAL},
      {"a real click while skipping does nothing", PND_CLICK, MSG_SKIP, 1, kShown, PND_CLICK, MSG_SKIP},
      {"line wait ends", PND_PROMPT, MSG_NORMAL, 1, kShown, 0, MSG_NORMAL},
      {"auto mode ends a line wait", PND_PROMPT, MSG_NORMAL, 0, kShown, 0, MSG_NORMAL},
      {"skipping keeps a line wait from real clicks", PND_PROMPT, MSG_SKIPKEY, 1, kShown, PND_PROMPT, MSG_SKIPKEY},
      {"page turn leaves the rest-of-page mode", PND_FPROMPT, MSG_PAGE, 1, kShown, 0, MSG_NORMAL},
      {"an emulated click turns the page", PND_FPROMPT, MSG_NORMAL, 0, kShown, 0, MSG_NORMAL},
      {"a page turn ends a skip-disable too", PND_FPROMPT, MSG_NOSKIP, 1, kShown, 0, MSG_NORMAL},
      {"an emulated click leaves a hidden page alone", PND_FPROMPT, MSG_NORMAL, 0, kHidden, PND_FPROMPT, MSG_NORMAL},
      {"an emulated click picks no choice", PND_SLCT, MSG_NORMAL, 0, kShown, PND_SLCT, MSG_NORMAL},
      {"typing: the rest of the page at once", PND_MSGOUT, MSG_NORMAL, 1, kShown, PND_MSGOUT, MSG_PAGE},
      {"typing with skipping switched off", PND_MSGOUT, MSG_NOSKIP, 1, kShown, PND_MSGOUT, MSG_NOSKIP},
      {"a movie stops", PND_MOVIE, MSG_NORMAL, 1, kShown, 0, MSG_NORMAL},
      {"a transition runs on", PND_EFFECT, MSG_NORMAL, 1, kShown, PND_EFFECT, MSG_NORMAL},
      {"a timed wait runs on", PND_TIMER, MSG_NORMAL, 1, kShown, PND_TIMER, MSG_NORMAL},
      {"an emulated click picks no button", PND_BTNSLCT, MSG_NORMAL, 0, kShown, PND_BTNSLCT, MSG_NORMAL},
  };
  for (const Case& c : cases) {
    if (c.window != kNone) {
      CMsgWindow* w = AddWindow(c.window == kShown ? kWndShown : kWndHidden);
      // Away from the home values of 40 and 0, so that the reset by a page turn can be seen.
      w->m_sCurX = 300;
      w->m_cLine = 2;
    }
    g_pszPageText = "page";
    g_szSpeakerName = "name";
    g_nPendState = c.state;
    g_nMsgMode = c.mode;
    // Outside the window at (100, 400), so the click cannot land on anything in it.
    MoveTo(10, 10);
    OnMsgClick(c.real);
    EXPECT_EQ(g_nPendState, c.state_after) << c.what;
    EXPECT_EQ(g_nMsgMode, c.mode_after) << c.what;
    // A finished page wait clears the text and the speaker name and sends the cursor home; the
    // other cases must keep the page text.
    if (c.state == PND_FPROMPT && c.state_after == 0) {
      EXPECT_EQ(g_pszPageText, "") << c.what;
      EXPECT_EQ(g_szSpeakerName, "") << c.what;
      EXPECT_EQ(g_ppMsgWindow[0]->m_sCurX, 40) << c.what;
      EXPECT_EQ(g_ppMsgWindow[0]->m_cLine, 0) << c.what;
      EXPECT_EQ(g_bFrameGate, 0) << c.what;
    } else {
      EXPECT_EQ(g_pszPageText, "page") << c.what;
    }
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
  EXPECT_TRUE(Boxes().empty());
}

// The box depends on the input as well as the state: at PND_PROMPT a press or click names
// PND_FPROMPT, while an arrow key names PND_SLCT.
TEST_F(MsgInput, WithoutAWindowTheWaitsAnswerWithABoxAndStay) {
  const std::string page = "デバッグ\tPND_FPROMPT がアクティブなウィンドウのない状態で発行されました。";
  const std::string choice = "デバッグ\tPND_SLCT がアクティブなウィンドウのない状態で発行されました。";
  struct Case {
    uint32_t state;
    void (*input)();
    std::string box;
  } cases[] = {
      {PND_PROMPT, [] { OnMsgButtonDown(); }, page},
      {PND_FPROMPT, [] { OnMsgButtonDown(); }, page},
      {PND_SLCT, [] { OnMsgButtonDown(); }, choice},
      {PND_PROMPT, [] { OnMsgClick(1); }, page},
      {PND_FPROMPT, [] { OnMsgClick(0); }, page},
      {PND_SLCT, [] { OnMsgClick(1); }, choice},
      {PND_SLCT, [] { OnMsgKey(KEY_UP); }, choice},
      {PND_PROMPT, [] { OnMsgKey(KEY_DOWN); }, choice},
  };
  for (const Case& c : cases) {
    // Boxes gathers from the start of the test, so the earlier count shows whether this input
    // added exactly one.
    const size_t before = Boxes().size();
    g_nPendState = c.state;
    c.input();
    EXPECT_EQ(g_nPendState, c.state);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_EQ(boxes.back(), c.box);
  }
  // The table exists but the current index points nowhere.
  AddWindow();
  // One window but index 5: the handler has to check the index against the list, not just look for
  // an empty list.
  g_nCurMsgWindow = 5;
  g_nPendState = PND_SLCT;
  OnMsgClick(1);
  EXPECT_EQ(Boxes().back(), choice);
}

TEST_F(MsgInput, RightClickAtALineWaitHidesEveryShownWindow) {
  CMsgWindow* a = AddWindow(kWndShown);
  CMsgWindow* b = AddWindow(kWndDefined);
  CMsgWindow* c = AddWindow(kWndShown);
  g_nPendState = PND_PROMPT;
  MoveTo(600, 300);
  Press("right");
  EXPECT_EQ(a->m_cState, kWndHidden);
  EXPECT_EQ(b->m_cState, kWndDefined);
  EXPECT_EQ(c->m_cState, kWndHidden);
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  // With skip on, cancel only ends skipping.
  a->m_cState = kWndShown;
  g_nMsgMode = MSG_SKIP;
  OnMsgCancel();
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
  EXPECT_EQ(a->m_cState, kWndShown);
  // Outside the text waits cancel leaves the windows alone.
  g_nPendState = PND_CLICK;
  // Skipping is already off by now, so it is the click wait alone that keeps the window shown.
  OnMsgCancel();
  EXPECT_EQ(a->m_cState, kWndShown);
}

TEST_F(MsgInput, TheDecidePressShowsThePressedLookOnlyOnAShownWindow) {
  for (int32_t state : {kWndShown, kWndHidden}) {
    CMsgWindow* w = AddWindow(state);
    // On the screen the button covers x 1000 to 1039 and y 420 to 439, so the cursor at (1010,
    // 430) is on it.
    CButtonSprite* b = AddSystemButton(w, "savemenu", 900, 20);
    g_nPendState = PND_PROMPT;
    // A mark under the cursor: if the hidden window's button were drawn, this colour would change.
    SetDisplay(1010, 430, {1, 2, 3});
    MoveTo(1010, 430);
    OnMsgButtonDown();
    EXPECT_EQ(b->m_nPress, state == kWndShown ? 2 : 0) << state;
    const Bgr want = state == kWndShown ? kThreeLooks[2] : Bgr{1, 2, 3};
    EXPECT_EQ(Display(1010, 430), want) << state;
    EXPECT_TRUE(Log("screen").empty());  // pressed, not run
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(MsgInput, AutoModeWaitsWhileTheCursorRestsOnASystemButton) {
  CMsgWindow* w = AddWindow();
  CButtonSprite* b = AddSystemButton(w, "savemenu", 900, 20);
  g_bAutoMode = 1;
  // Without the delay one frame is enough to end the wait, so a wait that stays is held by the
  // cursor on the button.
  g_bAutoNoDelay = 1;
  g_nPendState = PND_PROMPT;
  MoveTo(1010, 430);
  SceneFrameCallback();
  EXPECT_EQ(g_nPendState, PND_PROMPT);
  EXPECT_EQ(b->m_nPress, 0);
  EXPECT_TRUE(Log("screen").empty());
  // Still inside the window but off the button, and the same frame call now ends the wait.
  MoveTo(600, 500);
  SceneFrameCallback();
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(MsgInput, ARealClickOnASystemButtonRunsItInsteadOfEndingTheWait) {
  for (uint32_t state : {PND_PROMPT, PND_FPROMPT}) {
    CMsgWindow* w = AddWindow();
    AddSystemButton(w, "savemenu", 900, 20);
    g_nPendState = state;
    MoveTo(1010, 430);
    Press("left");
    EXPECT_EQ(g_nPendState, state);
    // The log is counted from the start of the test, so the second round sees its own screen
    // request and the first one's.
    EXPECT_EQ(Log("screen").size(), state == PND_PROMPT ? 1u : 2u);
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

}  // namespace
}  // namespace input_test
