// Taking a choice: by a real click on the highlighted item, never by an emulated click or a
// click beside the items, never when a system button lies under the cursor; the arrow keys;
// closing the game while a choice waits.
#include "input_fixture.h"

#include "scene/hover.h"

namespace input_test {
namespace {

using ChoiceTake = InputTest;

TEST_F(ChoiceTake, TheThirdChoiceTakenByARealClickStoresTwoInReg) {
  CMsgWindow* w = AddWindow();
  ThreeChoices(w);
  ASSERT_EQ(Reg()->name, "reg");
  Reg()->Retype('$');
  Reg()->text = "text before";
  w->m_sCurX = 300;
  MoveTo(ChoiceCentre(w, 2));
  Press("left");
  EXPECT_EQ(Reg()->type, '%');
  EXPECT_EQ(Reg()->nValue, 2);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(g_nChoiceCount, 0);
  EXPECT_EQ(SceneHeadActionType(), 2);  // the window clear
  EXPECT_EQ(w->m_sCurX, 40);            // the cursor back home
  EXPECT_EQ(w->m_cLine, 0);
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
}

TEST_F(ChoiceTake, ClicksThatTakeNothing) {
  struct Case {
    const char* what;
    bool real;
    int x_off;       // from the centre of choice 1
    bool button;     // an "automode" button over choice 1
    int auto_after;  // g_bAutoMode afterwards
  } cases[] = {
      {"emulated click on the highlighted choice", false, 0, false, 0},
      {"real click beside the choices", true, 200, false, 0},
      {"real click on a system button over a choice", true, 0, true, 1},
      {"emulated click on that button runs nothing", false, 0, true, 0},
  };
  for (const Case& c : cases) {
    CMsgWindow* w = AddWindow();
    ThreeChoices(w);
    const POINT p = ChoiceCentre(w, 1);
    if (c.button) AddSystemButton(w, "automode", p.x - w->m_sX - 20, p.y - w->m_sY - 10);
    RECT r;
    SelectChoice(w, -1, 1, &r);
    Reg()->Retype('%');
    Reg()->nValue = 77;
    g_bAutoMode = 0;
    MoveTo(p.x + c.x_off, p.y);
    if (c.real) {
      Press("left");
    } else {
      OnMsgClick(0);
    }
    EXPECT_EQ(Reg()->nValue, 77) << c.what;
    EXPECT_EQ(g_nPendState, PND_SLCT) << c.what;
    EXPECT_EQ(g_nChoiceCount, 3) << c.what;
    EXPECT_EQ(g_bAutoMode, c.auto_after) << c.what;
    if (c.button) {
      EXPECT_EQ(w->m_Buttons[0]->m_nPress, 0) << c.what;
    }
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(ChoiceTake, UpAndDownMoveTheHighlightAndStopAtTheEnds) {
  struct Case {
    const char* what;
    std::vector<const char*> keys;
    std::vector<int32_t> hovers;  // after each key
  } cases[] = {
      {"up with none highlights the first", {"UP", "UP"}, {0, 0}},
      {"down with none highlights the first", {"DOWN", "DOWN", "DOWN", "DOWN"}, {0, 1, 2, 2}},
      {"back up", {"DOWN", "DOWN", "UP", "UP", "UP"}, {0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ClearSceneActions();
    CMsgWindow* w = AddWindow();
    ThreeChoices(w);
    MoveTo(1200, 20);  // on no choice
    for (size_t i = 0; i < c.keys.size(); ++i) {
      Key(c.keys[i]);
      ASSERT_EQ(g_nChoiceHover, c.hovers[i]) << c.what << i;
      const RECT r = ChoiceRect(w, g_nChoiceHover);
      int32_t x, y;
      GetMousePos(&x, &y);
      EXPECT_EQ(x, r.left + 4) << c.what << i;
      EXPECT_EQ(y, r.bottom - 4) << c.what << i;
    }
    // The highlighted choice is the one a click then takes.
    Press("left");
    EXPECT_EQ(Reg()->nValue, c.hovers.back()) << c.what;
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(ChoiceTake, TheArrowsLeaveAWindowThePlayerHidAlone) {
  CMsgWindow* w = AddWindow(kWndHidden);
  ThreeChoices(w);
  OnMsgKey(KEY_DOWN);
  EXPECT_EQ(g_nChoiceHover, -1);
  EXPECT_EQ(w->m_cState, kWndHidden);
}

TEST_F(ChoiceTake, ClosingWhileAChoiceWaits) {
  game.Write("txt/START.TXT", SJ("::START\r\n\r\n/はい/いいえ/わからない//\r\n::END\r\n"));
  plat::invalidate_path_cache();
  AddWindow(kWndDefined);
  MoveTo(270, 446);  // where the first choice will lie
  StartScript("START");
  g_pfnSceneStep = SceneResetCallback;
  At(400, "close");
  // The main loop's passes; the choice waits when the close comes.
  bool waited = false;
  while (q->Pump() == 1) {
    q->DispatchInput();
    q->Frame();
    waited = waited || g_nPendState == PND_SLCT;
  }
  EXPECT_TRUE(waited);
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(g_nChoiceHover, 0);  // the hover followed the cursor meanwhile
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"確認\t終了してもよろしいですか？"}));
  EXPECT_TRUE(Log("limit").empty());
}

}  // namespace
}  // namespace input_test

namespace input_test {
namespace {

TEST_F(ChoiceTake, SkippingStillTakesAChoiceAndTheMessageModeFollows) {
  struct Case {
    int32_t mode, mode_after;
  } cases[] = {{MSG_SKIP, MSG_NORMAL}, {MSG_SKIPKEY, MSG_SKIPKEY}, {MSG_NOSKIP, MSG_NOSKIP}, {MSG_PAGE, MSG_NORMAL}};
  for (const Case& c : cases) {
    ClearSceneActions();
    CMsgWindow* w = AddWindow();
    ThreeChoices(w);
    g_nMsgMode = c.mode;
    MoveTo(ChoiceCentre(w, 1));
    UpdateMsgHover();
    OnMsgButtonDown();
    OnMsgClick(1);
    EXPECT_EQ(Reg()->nValue, 1) << c.mode;
    EXPECT_EQ(g_nPendState, 0u) << c.mode;
    EXPECT_EQ(g_nMsgMode, c.mode_after) << c.mode;
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

TEST_F(ChoiceTake, TheChoiceLineBringsBackWindowsAnEffectTookDown) {
  game.Write("txt/START.TXT", SJ("::START\r\n\r\n/はい/いいえ//\r\n::END\r\n"));
  plat::invalidate_path_cache();
  CMsgWindow* w = AddWindow(kWndDefined);
  q->m_bWindowsHiddenByEf = 1;
  StartScript("START");
  for (int i = 0; i < 4 && g_nPendState == 0; ++i) StepInnermostContext();
  EXPECT_EQ(g_nPendState, PND_SLCT);
  EXPECT_EQ(w->m_cState, kWndShown);
  EXPECT_EQ(q->m_bWindowsHiddenByEf, 0);
}

}  // namespace
}  // namespace input_test
