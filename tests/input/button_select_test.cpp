// The button select: hover states, the press, the click that answers, cancel with and without a
// cancel value, buttons without an image, the arrow keys, and the button layer's redraw.
#include <cstring>

#include "input_fixture.h"

#include "scene/hover.h"

namespace input_test {
namespace {

// Drives the wait for a script button from end to end: button records are placed, the cursor is
// moved, and a hover, press, click, cancel or arrow key is sent in. Results are read back from the
// look index in m_cCell, from pixels on the display, and from the first root variable, which takes
// the answer. The base SetUp has to run first, since it starts the engine whose scene bits and
// wait state are set here.
class ButtonSelect : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Reading 5, 6, 7 back from the display therefore means that no button or sprite covers that
    // pixel.
    for (size_t i = 0; i < size_t(1280) * 720 * 4; i += 4) std::memcpy(g_pSceneBits + i, "\x05\x06\x07\xFF", 4);
    g_nPendState = PND_BTNSLCT;
    q->m_nRbtn = -1;
  }
  void TearDown() override {
    // The base class clears the buttons but not the sprites, so they go here, before it shuts the
    // engine down.
    g_ppSprite.clear();
    q->m_nRbtn = -1;
    InputTest::TearDown();
  }
  // Looks in creation order: 0 normal, 1 hover, 2 pressed, 3 hidden.
  static std::vector<int> States() {
    std::vector<int> s;
    for (auto& b : g_ppButton) s.push_back(b->m_cCell);
    return s;
  }
};

TEST_F(ButtonSelect, HoverFollowsTheCursorAndAPressedButtonEndsTheWalk) {
  for (int x : {100, 300, 500}) AddScriptButton(x, 100);
  MoveTo(340, 110);
  UpdateMsgHover();
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(Display(340, 110), kThreeLooks[1]);
  EXPECT_EQ(Display(140, 110), kThreeLooks[0]);
  MoveTo(340, 200);
  UpdateMsgHover();
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Display(340, 110), kThreeLooks[0]);
  // The edges belong to the button: x .. x + width - 1, one look high.
  MoveTo(379, 129);
  UpdateMsgHover();
  EXPECT_EQ(States(), (std::vector<int>{0, 1, 0}));
  MoveTo(380, 129);
  UpdateMsgHover();
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));

  // Stale looks set by hand. The walk turns the first button from 1 to 0 and stops at the pressed
  // second, so the third keeps its 1; a full walk would have made it 0.
  g_ppButton[0]->m_cCell = 1;
  g_ppButton[1]->m_cCell = 2;
  g_ppButton[2]->m_cCell = 1;
  MoveTo(340, 110);
  UpdateMsgHover();
  EXPECT_EQ(States(), (std::vector<int>{0, 2, 1}));
}

TEST_F(ButtonSelect, ThePressOnlyPressesAndTheClickAnswersWithTheIndex) {
  for (int x : {100, 300, 500}) AddScriptButton(x, 100);
  Reg()->Retype('%');
  // No button has this index, so an answer given by the press alone would show.
  Reg()->nValue = 99;
  MoveTo(520, 120);
  OnMsgButtonDown();
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(Display(520, 120), kThreeLooks[2]);
  EXPECT_EQ(Reg()->nValue, 99);
  EXPECT_EQ(g_nPendState, PND_BTNSLCT);
  Press("left");
  EXPECT_EQ(Reg()->nValue, 2);
  EXPECT_EQ(g_nPendState, 0u);
}

TEST_F(ButtonSelect, OverlappingButtonsAnswerWithTheLast) {
  AddScriptButton(100, 100);
  AddScriptButton(150, 110);
  // The first button covers x 100 to 179 and the second 150 to 229, so this point lies in both.
  MoveTo(160, 120);
  Press("left");
  EXPECT_EQ(Reg()->nValue, 1);
  EXPECT_EQ(States(), (std::vector<int>{2, 2}));
}

TEST_F(ButtonSelect, AButtonWithoutAnImageIsNeverHitAndHiddenAtTheNextRedraw) {
  AddScriptButton(100, 100, "");
  AddScriptButton(300, 100);
  MoveTo(120, 110);
  OnMsgButtonDown();
  OnMsgClick(1);
  EXPECT_EQ(g_nPendState, PND_BTNSLCT);
  // Nothing changed, so no redraw came and the first button's look is still 0, not 3.
  EXPECT_EQ(States(), (std::vector<int>{0, 0}));
  MoveTo(320, 110);
  OnMsgButtonDown();  // a change: the layer is redrawn
  EXPECT_EQ(States(), (std::vector<int>{3, 2}));
  EXPECT_EQ(Display(120, 110), (Bgr{5, 6, 7}));
  MoveTo(120, 110);
  Press("left");
  EXPECT_EQ(g_nPendState, PND_BTNSLCT);
}

TEST_F(ButtonSelect, CancelAnswersOnlyWithACancelValue) {
  AddScriptButton(100, 100);
  Reg()->Retype('%');
  Reg()->nValue = 99;
  MoveTo(600, 600);
  Press("right");
  EXPECT_EQ(g_nPendState, PND_BTNSLCT);
  EXPECT_EQ(Reg()->nValue, 99);
  q->m_nRbtn = 4;
  Press("right");
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(Reg()->nValue, 4);
}

TEST_F(ButtonSelect, TheArrowsGoRoundTheUsableButtons) {
  AddScriptButton(100, 100);
  AddScriptButton(300, 100)->m_cCell = 3;  // hidden
  AddScriptButton(500, 100);
  AddScriptButton(700, 100)->m_sWidth = 0;
  AddWindow();
  struct Step {
    const char* key;
    // The centre of the button reached: 100 + 80 / 2 = 140 and 100 + 30 / 2 = 115.
    POINT at;
  } steps[] = {
      {"DOWN", {140, 115}},  // none under the cursor: the first
      {"DOWN", {540, 115}},
      {"DOWN", {140, 115}},  // round from the last
      {"UP", {540, 115}},    // round from the first
      {"UP", {140, 115}},
  };
  MoveTo(900, 600);
  for (const Step& s : steps) {
    // Each key starts from where the last one left the cursor, so the steps hold only in this
    // order.
    Key(s.key);
    int32_t x, y;
    GetMousePos(&x, &y);
    EXPECT_EQ(x, s.at.x) << s.key;
    EXPECT_EQ(y, s.at.y) << s.key;
  }
  MoveTo(900, 600);
  Key("UP");
  int32_t x, y;
  GetMousePos(&x, &y);
  EXPECT_EQ(x, 140);
}

TEST_F(ButtonSelect, TheLayerShowsTheSceneTheSystemSpritesAndTheButtons) {
  for (int8_t flag : {int8_t(0), int8_t(1), int8_t(-127)}) {
    auto s = MakeTableSprite();
    MakeImage(*s, 10, 10, {{200, 100, 50}}, "spr");
    s->m_sX = int16_t(700 + 20 * g_ppSprite.size());
    s->m_sY = 300;
    s->m_cSystem = flag;
    g_ppSprite.push_back(std::move(s));
  }
  CButtonSprite* b = AddScriptButton(100, 100);
  b->m_szCaption = SJ("はい");
  MoveTo(120, 110);
  // Putting sprites in the list draws nothing; the press changes a button, and that redraws the
  // layer.
  OnMsgButtonDown();
  EXPECT_EQ(Display(705, 305), (Bgr{5, 6, 7}));       // a normal sprite lives in the scene
  EXPECT_EQ(Display(725, 305), (Bgr{200, 100, 50}));  // a system sprite
  EXPECT_EQ(Display(745, 305), (Bgr{5, 6, 7}));       // one the layer took down
  // Close to the button's lower right corner; the caption must not reach it for the plain look to
  // show.
  EXPECT_EQ(Display(178, 128), kThreeLooks[2]);
  // The whole picture went to the window.
  const uint8_t* pic = plat::window_picture(g_hWnd);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic[(size_t(305) * 1280 + 725) * 4], 200);
}

}  // namespace
}  // namespace input_test
