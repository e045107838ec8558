// The yes/no box of every kind: its picture over the dimmed game, the answers from clicks, the
// cancel button and the keys, the arrow keys' cursor moves, the menu it greys, and the picture
// it gives back.
#include <functional>
#include <iterator>

#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "platform/messages.h"
#include "screens/msg_mode.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;

const char* const kImages[] = {"qload_yn.abm", "end_yn.abm", "title_yn.abm", "cfini_yn.abm"};
constexpr int kSheet = 4;  // the sheet number of every kind's picture here

Bgr Px(const DumpImage& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[2], p[1], p[0]};
}

class MsgMode : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* name : kImages) Picture(name, YesNoSheet(kSheet));
  }
};

TEST_F(MsgMode, EveryKindAnswersYesNoAndCancel) {
  struct Answer {
    const char* name;
    std::function<void(MsgMode&)> input;
    int result;
  } answers[] = {
      {"click Yes", [](MsgMode& t) { t.ClickAt(200, 576, 410); }, 1},
      {"click No", [](MsgMode& t) { t.ClickAt(200, 748, 410); }, 2},
      {"right click", [](MsgMode& t) { t.ClickAt(200, 100, 100, "right"); }, 2},
      {"Space", [](MsgMode& t) { t.KeyAt(200, "SPACE"); }, 2},
      // From nowhere the arrows go to No first, then left to Yes.
      {"arrows and Return",
       [](MsgMode& t) {
         t.At(150, "mouse 100 100");
         t.KeyAt(200, "LEFT");
         t.KeyAt(300, "LEFT");
         t.KeyAt(400, "RETURN");
       },
       1},
      {"a click on neither, then No",
       [](MsgMode& t) {
         t.ClickAt(200, 640, 200);
         t.ClickAt(400, 748, 410);
       },
       2},
  };
  // The sound each kind plays as it opens: the quick-load and the back-to-title questions.
  const char* const opening[] = {"3 aa_sys07.wav", nullptr, "3 aa_sys04.wav", nullptr};
  for (int kind = 0; kind < 4; ++kind)
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::to_string(kind) + " " + a.name);
      FillDisplay(100, 100, 100);
      const std::vector<uint8_t> before = DisplayBytes();
      const size_t from = runner->LogLines().size();
      a.input(*this);
      EXPECT_EQ(q->RunMsgMode(kind), a.result);
      EXPECT_EQ(DisplayBytes(), before);
      EXPECT_EQ(q->m_bInModal, 0);
      EXPECT_FALSE(g_hMenu->Find(112)->grayed);
      EXPECT_FALSE(g_hMenu->Find(113)->grayed);
      // Quitting with Yes plays its own sound; nothing is left playing after the box.
      std::vector<std::string> want;
      if (opening[kind]) want.push_back(opening[kind]);
      if (kind == 1 && a.result == 1) want.push_back("3 aa_sys03.wav");
      EXPECT_EQ(qor_test::Started(qor_test::LogOf(*runner, "sound", from)), want);
      EXPECT_FALSE(g_SoundPlayer.Busy(kFirstSeChannel));
      // What is left of the input goes before the next case.
      runner->Clock().Sleep(600);
    }
  EXPECT_TRUE(Log("box").empty());
}

// The picture: the game dimmed halfway, the box and both buttons faded in, a button's look by
// the cursor; the menu's commands grey meanwhile.
TEST_F(MsgMode, TheBoxShowsOverTheDimmedGameAndItsButtonsFollowTheCursor) {
  FillDisplay(100, 160, 220);
  At(20, "mouse 100 100");
  DumpAt(25, "fading");
  DumpAt(100, "shown");
  At(150, "mouse 576 410");
  DumpAt(200, "on-yes");
  At(250, "mouse 748 410");
  DumpAt(300, "on-no");
  At(350, "button left down");
  DumpAt(400, "pressed");
  At(420, "menu 113");
  At(450, "button left up");
  // The menu's state as a command reaches the window meanwhile.
  struct MenuProbe : IWinHook {
    int32_t OnMessage(HWND, uint32_t msg, uintptr_t, intptr_t) override {
      if (msg == WM_EXITMENULOOP) grey112 = g_hMenu->Find(112)->grayed, grey113 = g_hMenu->Find(113)->grayed;
      return 0;
    }
    bool grey112 = false, grey113 = false;
  } probe;
  q->m_pWindow->HookList().Add(&probe);
  EXPECT_EQ(q->RunMsgMode(2), 2);
  q->m_pWindow->HookList().Remove(&probe);
  EXPECT_TRUE(probe.grey112);
  EXPECT_TRUE(probe.grey113);
  const DumpImage fading = Dumped("fading"), shown = Dumped("shown"), on_yes = Dumped("on-yes"), on_no = Dumped("on-no"),
                  pressed = Dumped("pressed");
  ASSERT_TRUE(fading.ok && shown.ok && on_yes.ok && on_no.ok && pressed.ok);
  auto look = [](int cell, int k) { return ColourOf(CellColour(kSheet, cell, k)); };
  EXPECT_TRUE(Near(Px(shown, 50, 50), {50, 80, 110}));
  EXPECT_TRUE(Near(Px(shown, 640, 200), look(0, 0)));
  EXPECT_TRUE(Near(Px(shown, 576, 410), look(1, 0)));
  EXPECT_TRUE(Near(Px(shown, 748, 410), look(2, 0)));
  // The border of the Yes look lies on the button's first column: the source is not off by one.
  EXPECT_TRUE(Near(Px(shown, 524, 410), ColourOf(kSheetBorder)));
  // On the way in the box is part game, part box.
  EXPECT_FALSE(Near(Px(fading, 640, 200), look(0, 0), 8));
  EXPECT_FALSE(Near(Px(fading, 640, 200), {50, 80, 110}, 8));
  EXPECT_TRUE(Near(Px(on_yes, 576, 410), look(1, 1)));
  EXPECT_TRUE(Near(Px(on_yes, 748, 410), look(2, 0)));
  EXPECT_TRUE(Near(Px(on_no, 576, 410), look(1, 0)));
  EXPECT_TRUE(Near(Px(on_no, 748, 410), look(2, 1)));
  EXPECT_TRUE(Near(Px(pressed, 748, 410), look(2, 2)));
}

TEST_F(MsgMode, TheArrowKeysMoveTheCursorBetweenTheButtons) {
  struct Step {
    const char* key;
    int hovered;  // the button under the cursor afterwards: 1 Yes, 2 No
  } steps[] = {
      {"UP", 2},     // nothing under the cursor: to No
      {"RIGHT", 2},  // right of No: nothing
      {"DOWN", 2},
      {"LEFT", 1},  // left of No: Yes
      {"LEFT", 1},  // left of Yes: nothing
      {"UP", 1},
      {"RIGHT", 2},
  };
  At(50, "mouse 300 600");
  const size_t n = std::size(steps);
  for (size_t i = 0; i < n; ++i) {
    KeyAt(100 + 150 * uint32_t(i), steps[i].key);
    DumpAt(100 + 150 * uint32_t(i) + 120, "step" + std::to_string(i));
  }
  KeyAt(100 + 150 * uint32_t(n), "SPACE");
  EXPECT_EQ(q->RunMsgMode(3), 2);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(std::to_string(i) + " " + steps[i].key);
    const DumpImage img = Dumped("step" + std::to_string(i));
    ASSERT_TRUE(img.ok);
    const bool yes = steps[i].hovered == 1;
    EXPECT_TRUE(Near(Px(img, 576, 410), ColourOf(CellColour(kSheet, 1, yes ? 1 : 0))));
    EXPECT_TRUE(Near(Px(img, 748, 410), ColourOf(CellColour(kSheet, 2, yes ? 0 : 1))));
  }
}

TEST_F(MsgMode, WithEffectsOffTheBoxComesAtOnce) {
  g_bEffectsOff = 1;
  DumpAt(3, "at-once");
  ClickAt(20, 576, 410);
  const uint32_t start = Now();
  EXPECT_EQ(q->RunMsgMode(0), 1);
  EXPECT_LT(Now() - start, 300u);
  const DumpImage img = Dumped("at-once");
  ASSERT_TRUE(img.ok);
  EXPECT_TRUE(Near(Px(img, 640, 200), ColourOf(CellColour(kSheet, 0, 0))));
}

TEST_F(MsgMode, WithoutItsPictureTheBoxIsNotShown) {
  game.Write("grp/title_yn.abm", "");
  plat::invalidate_path_cache();
  FillDisplay(1, 2, 3);
  const std::vector<uint8_t> before = DisplayBytes();
  EXPECT_EQ(q->RunMsgMode(2), -1);
  EXPECT_EQ(DisplayBytes(), before);
  EXPECT_TRUE(Log("box").empty());
  // The box refuses to open inside itself.
  q->m_bMsgModeBusy = 1;
  EXPECT_EQ(q->RunMsgMode(1), 2);
  q->m_bMsgModeBusy = 0;
}

// The load of a slot asks its question through the screen contract, which reaches this box: the
// quick-load kind, answered by a click and by keys, and not shown without its picture.
TEST_F(MsgMode, TheLoadQuestionComesThroughTheScreenContract) {
  ClickAt(200, 576, 410);
  EXPECT_EQ(g_pfnRunMsgMode(0), 1);
  runner->Clock().Sleep(600);
  At(50, "mouse 100 100");
  KeyAt(200, "RIGHT");
  KeyAt(400, "RETURN");
  EXPECT_EQ(g_pfnRunMsgMode(0), 2);
  game.Write("grp/qload_yn.abm", "");
  plat::invalidate_path_cache();
  EXPECT_EQ(g_pfnRunMsgMode(0), -1);
  EXPECT_EQ(qor_test::Started(Log("sound")), (std::vector<std::string>{"3 aa_sys07.wav", "3 aa_sys07.wav"}));
}

}  // namespace
