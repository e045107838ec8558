// The message window's system buttons: the hit test, what each command does, and their looks
// under the hover.
#include <cstring>

#include "input_fixture.h"
#include "platform/messages.h"
#include "scene/hover.h"

namespace input_test {
namespace {

class SystemButtons : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Gives the composition screen one known colour, blue 0x44, green 0x55, red 0x66. HoverLooks
    // expects exactly this colour wherever an indicator has been taken off the display again.
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4) std::memcpy(g_pComposeBits + i, "\x44\x55\x66\xFF", 4);
  }
  // The wheel messages waiting in the queue.
  static std::vector<uintptr_t> PostedWheels() {
    // Reading the queue also empties it: messages of other kinds are taken out and dropped along
    // the way. The command test therefore calls this once before a case to throw away leftovers
    // and once after it to collect what the command posted.
    std::vector<uintptr_t> out;
    plat::Msg m;
    while (plat::peek_message(m))
      if (m.message == WM_MOUSEWHEEL) out.push_back(m.wParam);
    return out;
  }
};

TEST_F(SystemButtons, EachCommandRunsByItsName) {
  // The first four fields set up a case and the rest are what must hold afterwards. The two
  // automode rows show a toggle, 0 to 1 and 1 to 0. The two startskip rows show that MSG_NORMAL
  // turns into MSG_SKIP while MSG_NOSKIP stays as it is.
  struct Case {
    const char* command;
    uint32_t state;
    int32_t mode;
    int32_t auto_mode;
    std::vector<std::string> screens;  // what the refusing screens logged
    int32_t mode_after;
    int32_t auto_after;
    size_t wheels;
  } cases[] = {
      {"automode", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 1, 0},
      {"automode", PND_PROMPT, MSG_NORMAL, 1, {}, MSG_NORMAL, 0, 0},
      {"startskip", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_SKIP, 0, 0},
      {"startskip", PND_PROMPT, MSG_NOSKIP, 0, {}, MSG_NOSKIP, 0, 0},
      {"calllog", PND_FPROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 1},
      {"savemenu", PND_PROMPT, MSG_NORMAL, 0, {"save"}, MSG_NORMAL, 0, 0},
      {"loadmenu", PND_PROMPT, MSG_NORMAL, 0, {"load"}, MSG_NORMAL, 0, 0},
      {"quickload", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 0},  // no quick-save slot here
      // The settings screen is built; without its pictures it ends at once.
      {"config", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 0},
      // So is the heroine-parameter screen.
      {"stigma", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 0},
      {"quicksave", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 0},
      {"AutoMode", PND_PROMPT, MSG_NORMAL, 0, {}, MSG_NORMAL, 0, 0},  // names compare exactly
  };
  for (const Case& c : cases) {
    // Moves the start of the log forward for this case. Otherwise the loadmenu row would still see
    // the "save" logged by the savemenu row before it.
    m_logStart = runner->LogLines().size();
    PostedWheels();
    CMsgWindow* w = AddWindow();
    CButtonSprite* b = AddSystemButton(w, c.command, 900, 20);
    g_nPendState = c.state;
    g_nMsgMode = c.mode;
    g_bAutoMode = c.auto_mode;
    // A button placed at 900,20 in the window lies at 1000,420 on the screen, so this point is 10
    // pixels inside it on both axes.
    MoveTo(1010, 430);
    // The first argument 1 runs the command as well as testing for a hit. The result tells of the
    // hit only: "AutoMode" matches no command, yet the call still returns 1.
    EXPECT_EQ(HitSystemButton(1, 0), 1) << c.command;
    EXPECT_EQ(Log("screen"), c.screens) << c.command;
    EXPECT_EQ(g_nMsgMode, c.mode_after) << c.command;
    EXPECT_EQ(g_bAutoMode, c.auto_after) << c.command;
    const auto wheels = PostedWheels();
    EXPECT_EQ(wheels.size(), c.wheels) << c.command;
    if (!wheels.empty()) {
      // The high word of a wheel message's wParam is the signed distance and the low word holds
      // the key flags. 0x10000 is thus a distance of 1, forward, with no keys held.
      EXPECT_EQ(wheels[0], 0x10000u);
    }
    EXPECT_EQ(b->m_nPress, 0) << c.command;
    // Each case adds its own window with a button at the same place, so the old window has to go
    // or its button could take the next case's click.
    g_ppMsgWindow.clear();
    g_nCurMsgWindow = -1;
  }
}

// The hidden button lies exactly under savemenu and was added before it. If hidden buttons
// counted, the click at the end would turn auto mode on instead of asking for the save screen.
TEST_F(SystemButtons, TheHitTestTakesTheFirstShownButtonEdgesIncluded) {
  CMsgWindow* w = AddWindow();
  CButtonSprite* hidden = AddSystemButton(w, "automode", 900, 20);
  hidden->m_cCell = kSysButtonHidden;
  AddSystemButton(w, "savemenu", 900, 20);
  AddSystemButton(w, "automode", 920, 20);
  // The shown buttons span x 1000 to 1040 and 1020 to 1060, both with y 420 to 440, and the edges
  // belong to them. So 1060,440 still hits, while 999, 1061 and y 441 are each one pixel outside.
  struct Probe {
    int x, y, hit;
  } probes[] = {{1000, 420, 1}, {1040, 440, 1}, {999, 430, 0}, {1060, 440, 1}, {1061, 430, 0}, {1030, 441, 0}};
  for (const Probe& p : probes) {
    MoveTo(p.x, p.y);
    // With 0 as the first argument nothing runs. Four of these probes hit, and still the log
    // checked below holds a single "save", from the one real click.
    EXPECT_EQ(HitSystemButton(0, 0), p.hit) << p.x << "," << p.y;
  }
  // Where both lie the first (savemenu) runs; auto mode stays off.
  MoveTo(1030, 430);
  EXPECT_EQ(HitSystemButton(1, 0), 1);
  EXPECT_EQ(Log("screen"), (std::vector<std::string>{"save"}));
  EXPECT_EQ(g_bAutoMode, 0);
}

TEST_F(SystemButtons, TheLoadScreenOverAChoiceGlidesBackToTheFirstChoice) {
  CMsgWindow* w = AddWindow();
  ThreeChoices(w);
  AddSystemButton(w, "loadmenu", 900, 20);
  // The return to the choice is read from the mouse's target position, which is where a smooth
  // cursor is heading, and not from where the cursor is now.
  q->m_pKeyManager->SetSmoothCursor(1);
  MoveTo(1010, 430);
  EXPECT_EQ(HitSystemButton(1, 0), 1);
  CMouse& m = q->m_pKeyManager->m_Mouse;
  // The choices' left edge is at x 140, so the target lies 4 pixels inside it.
  EXPECT_EQ(m.m_nTargetX, 144);
  EXPECT_EQ(m.m_nTargetY, 457);
}

// The cases run in order on one window, so each also proves that the look before it was undone:
// "auto mode on" follows two hovered cases and needs savemenu plain again and its indicator
// erased.
TEST_F(SystemButtons, HoverLooks) {
  CMsgWindow* w = AddWindow();
  CButtonSprite* save = AddSystemButton(w, "savemenu", 800, 20);
  AddSystemButton(w, "automode", 900, 20);
  save->m_pIndicator = std::make_unique<CSprite>();
  MakeImage(*save->m_pIndicator, 10, 10, {{1, 200, 3}}, "ind");
  // At 500,20 in the window the 10x10 indicator covers 600,420 onward on the screen, so the probe
  // at 605,425 falls in its middle.
  save->m_pIndicator->m_sX = 500;
  save->m_pIndicator->m_sY = 20;
  g_nPendState = PND_FPROMPT;
  // The third look serves both a pressed button under the cursor and the automode button while
  // auto mode is on. In the last row auto mode wins over the hover: the button keeps the third
  // look instead of taking the second.
  struct Case {
    const char* what;
    POINT at;
    int32_t auto_mode;
    int32_t press;
    Bgr save_look, auto_look, indicator;
  } cases[] = {
      {"nothing under the cursor", {50, 50}, 0, 0, kThreeLooks[0], kThreeLooks[0], {0x44, 0x55, 0x66}},
      {"hovered", {910, 425}, 0, 0, kThreeLooks[1], kThreeLooks[0], {1, 200, 3}},
      {"hovered while pressed", {910, 425}, 0, 2, kThreeLooks[2], kThreeLooks[0], {1, 200, 3}},
      {"auto mode on", {50, 50}, 1, 0, kThreeLooks[0], kThreeLooks[2], {0x44, 0x55, 0x66}},
      {"auto mode on, its button hovered", {1010, 425}, 1, 0, kThreeLooks[0], kThreeLooks[2], {0x44, 0x55, 0x66}},
  };
  for (const Case& c : cases) {
    g_bAutoMode = c.auto_mode;
    save->m_nPress = c.press;
    MoveTo(c.at);
    UpdateMsgHover();
    EXPECT_EQ(Display(905, 430), c.save_look) << c.what;
    EXPECT_EQ(Display(1005, 430), c.auto_look) << c.what;
    EXPECT_EQ(Display(605, 425), c.indicator) << c.what;
  }
  // At a typing pass nothing is hovered.
  g_bAutoMode = 0;
  g_nPendState = PND_MSGOUT;
  // A marker colour that no button look or background uses here. It survives only if
  // UpdateMsgHover draws nothing over the button, although the cursor is on it.
  SetDisplay(905, 430, {9, 9, 9});
  MoveTo(910, 425);
  UpdateMsgHover();
  EXPECT_EQ(Display(905, 430), (Bgr{9, 9, 9}));
}

}  // namespace
}  // namespace input_test
