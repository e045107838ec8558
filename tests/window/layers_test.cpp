// Taking every window and system sprite off the picture and bringing them back, and the click
// that brings back what the player hid.
#include "tests/window/window_fixture.h"

namespace {

using V = std::vector<int>;

// Takes the message layer off the picture with HideMsgLayer(1), brings it back with
// HideMsgLayer(0), and checks the functions that ask about or restore hidden windows. The scene
// has a background, a normal sprite and a system sprite at places that do not overlap, so one
// pixel from each tells what was drawn. Window states and the mark on the system sprite are the
// shared state: taking the layer down marks the sprite, bringing it back removes the mark and
// shows the hidden windows.
class Layers : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    Loose("bg.abm", WriteAbm24(1280, 720, Solid(1280, 720, 10, 20, 30, 255), true));
    Loose("normal.abm", WriteAbm32(100, 100, Solid(100, 100, 200, 0, 0, 255)));
    Loose("system.abm", WriteAbm32(100, 100, Solid(100, 100, 0, 200, 0, 255)));
    MakeSprites(3);
    ASSERT_TRUE(LoadGraphic(SpriteAt(0), "bg", 0, nullptr, 0, 0));
    ASSERT_TRUE(LoadGraphic(SpriteAt(1), "normal", 0, nullptr, 0, 0));
    ASSERT_TRUE(LoadGraphic(SpriteAt(2), "system", 0, nullptr, 0, 0));
    // The normal sprite covers 100 to 199 and the system sprite 300 to 399 across, so (150, 150)
    // and (350, 150) sample them and (600, 600) only the background.
    SpriteAt(1)->m_sX = 100, SpriteAt(1)->m_sY = 100;
    SpriteAt(2)->m_sX = 300, SpriteAt(2)->m_sY = 100;
    SpriteAt(2)->m_cSystem = 1;
    MakeMsgWindowTable(3);
    for (VirtualScreen* vs : {g_pVsCompose, g_pVsPrevious, g_pVsDisplay}) Fill(vs, 99, 99, 99, 255);
  }
  void States(const V& s) {
    // The table must hold at least as many windows as the list has states, since the index is not
    // checked.
    for (size_t i = 0; i < s.size(); ++i) g_ppMsgWindow[i]->m_cState = s[i];
  }
  V States() const {
    V out;
    for (auto& w : g_ppMsgWindow) out.push_back(w->m_cState);
    return out;
  }
};

}  // namespace

TEST_F(Layers, TakingDownSkipsAndMarksTheSystemSpritesThenBringingBackRestoresThem) {
  States({kWndHidden, kWndDefined, kWndHidden});
  HideMsgLayer(1);
  for (VirtualScreen* vs : {g_pVsCompose, g_pVsPrevious, g_pVsDisplay}) {
    EXPECT_NEAR(Px(vs, 150, 150)[0], 200, 3);
    EXPECT_EQ(Bgr(vs, 350, 150), (V{10, 20, 30})) << "the system sprite is off";
    EXPECT_EQ(Bgr(vs, 600, 600), (V{10, 20, 30}));
  }
  // Taking down adds the bit 0x80 to the flag of 1, giving 0x81. The field is signed, so it is
  // cast before the comparison; otherwise it would read as -127.
  EXPECT_EQ(uint8_t(SpriteAt(2)->m_cSystem), 0x81);
  EXPECT_EQ(SpriteAt(1)->m_cSystem, 0);
  // Marked, the sprite stays off while the scene is composed.
  DrawSprites();
  EXPECT_EQ(Bgr(g_pVsCompose, 350, 150), (V{10, 20, 30}));
  // Taking the layer down leaves the window states alone; it is bringing it back that turns hidden
  // windows into shown ones and passes over those merely defined.
  EXPECT_EQ(States(), (V{kWndHidden, kWndDefined, kWndHidden}));

  Fill(g_pVsDisplay, 99, 99, 99, 255);
  HideMsgLayer(0);
  EXPECT_EQ(SpriteAt(2)->m_cSystem, 1);
  for (VirtualScreen* vs : {g_pVsCompose, g_pVsPrevious, g_pVsDisplay}) {
    EXPECT_NEAR(Px(vs, 350, 150)[1], 200, 3);
    EXPECT_NEAR(Px(vs, 150, 150)[0], 200, 3);
  }
  EXPECT_EQ(States(), (V{kWndShown, kWndDefined, kWndShown}));
}

TEST_F(Layers, WithoutABackgroundTheScreensGoBlack) {
  // An empty name stands for a sprite with no picture, so the system sprite is the only one left
  // to draw.
  SpriteAt(0)->m_szName.clear();
  SpriteAt(1)->m_szName.clear();
  HideMsgLayer(1);
  for (VirtualScreen* vs : {g_pVsCompose, g_pVsPrevious, g_pVsDisplay}) EXPECT_EQ(Bgr(vs, 600, 600), (V{0, 0, 0}));
  // Painted again so that black afterwards proves this screen was cleared before the system sprite
  // went on, not merely left black by the first call.
  Fill(g_pVsPrevious, 99, 99, 99, 255);
  HideMsgLayer(0);
  EXPECT_EQ(Bgr(g_pVsPrevious, 600, 600), (V{0, 0, 0}));
  EXPECT_NEAR(Px(g_pVsPrevious, 350, 150)[1], 200, 3);
  EXPECT_NEAR(Px(g_pVsDisplay, 350, 150)[1], 200, 3);
}

TEST_F(Layers, AClickBringsBackWindowsThePlayerHidOnlyWhenItIsReal) {
  struct Case {
    V before;
    int real;
    int result;
    V after;
  };
  // Windows come back only if the click is real, at least one is hidden and none is shown. Then
  // every hidden one is shown, and those only defined stay as they are.
  const Case cases[] = {
      {{kWndDefined, kWndHidden, kWndDefined}, 1, 1, {kWndDefined, kWndShown, kWndDefined}},
      {{kWndHidden, kWndHidden, kWndDefined}, 1, 1, {kWndShown, kWndShown, kWndDefined}},
      {{kWndDefined, kWndHidden, kWndDefined}, 0, 0, {kWndDefined, kWndHidden, kWndDefined}},
      // Something shown first: nothing was hidden by the player.
      {{kWndShown, kWndHidden, kWndDefined}, 1, 0, {kWndShown, kWndHidden, kWndDefined}},
      // A window just prepared for text, with another still shown after it.
      {{kWndHidden, kWndShown, kWndDefined}, 1, 0, {kWndHidden, kWndShown, kWndDefined}},
      {{kWndDefined, kWndDefined, kWndDefined}, 1, 0, {kWndDefined, kWndDefined, kWndDefined}},
  };
  for (const Case& c : cases) {
    States(c.before);
    // Marked afresh for each case, since a successful call takes the mark off; a refused one has
    // to leave it at 0x81.
    SpriteAt(2)->m_cSystem = static_cast<int8_t>(0x81);
    EXPECT_EQ(ShowHiddenWindows(c.real), c.result);
    EXPECT_EQ(States(), c.after);
    EXPECT_EQ(SpriteAt(2)->m_cSystem, c.result ? 1 : static_cast<int8_t>(0x81));
  }
  g_ppMsgWindow.clear();
  EXPECT_EQ(ShowHiddenWindows(1), 0);
}

TEST_F(Layers, TheRunnersQuestionsAboutTheWindowsFollowTheirStates) {
  struct Case {
    V states;
    int32_t current;
    int cur_hidden, any_hidden;
    bool any_shown;
  };
  // Both -1 and 9 lie outside the table of three and count as no current window, while the
  // questions about any window still look through the whole table.
  const Case cases[] = {
      {{kWndDefined, kWndDefined, kWndDefined}, 0, 0, 0, false},
      {{kWndHidden, kWndShown, kWndDefined}, 0, 1, 1, true},
      {{kWndShown, kWndHidden, kWndDefined}, 0, 0, 1, true},
      {{kWndHidden, kWndDefined, kWndDefined}, -1, 0, 1, false},
      {{kWndHidden, kWndDefined, kWndDefined}, 9, 0, 1, false},
  };
  for (const Case& c : cases) {
    States(c.states);
    g_nCurMsgWindow = c.current;
    EXPECT_EQ(CurrentMsgWindowHiddenByUser(), c.cur_hidden);
    EXPECT_EQ(AnyMsgWindowHiddenByUser(), c.any_hidden);
    EXPECT_EQ(AnyMsgWindowShown(), c.any_shown);
    // Without a current window these do nothing.
    HomeCurrentMsgWindowText();
    ResetCurrentMsgWindow();
    RestoreLineWaitIcon();
    ClearCurrentMsgWindowPage();
  }
  g_nCurMsgWindow = 1;
  g_ppMsgWindow[1]->m_sHomeX = 12;
  g_ppMsgWindow[1]->m_sCurX = 90;
  g_ppMsgWindow[1]->m_cColumn = 4;
  HomeCurrentMsgWindowText();
  // Going home moves the text position, x from 90 to 12 and the column from 4 to 0, without
  // touching the window's state.
  EXPECT_EQ((V{g_ppMsgWindow[1]->m_sCurX, g_ppMsgWindow[1]->m_cColumn, g_ppMsgWindow[1]->m_cState}),
            (V{12, 0, kWndDefined}));
  ResetMsgWindowsForTitle();
  // The last case left the first window hidden, so this shows that the reset for the title covers
  // more than the current window, which is the second.
  EXPECT_EQ(States(), (V{kWndDefined, kWndDefined, kWndDefined}));
}
