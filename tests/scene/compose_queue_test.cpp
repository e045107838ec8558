// The scene action queue operations and the drawing order of the whole table.
#include "scene/screen_copy.h"
#include "tests/scene/sprite_fixture.h"

namespace {

using V = std::vector<int>;

class Compose : public SceneTest {
 public:
  CSprite* Opaque(size_t i, int w, int h, uint8_t b, int system = 0) {
    CSprite* s = g_ppSprite[i].get();
    s->m_cKind = 24;
    s->m_sWidth = int16_t(w);
    s->m_sHeight = int16_t(h);
    s->m_Pixels = Solid(w, h, b, b, b, 255);
    s->m_szName = "s" + std::to_string(i);
    s->m_cSystem = int8_t(system);
    return s;
  }
  int OrderBoxes() {
    int n = 0;
    for (const std::string& b : Boxes())
      if (b.find("スプライトナンバー") != std::string::npos) ++n;
    return n;
  }
};

}  // namespace

TEST(SceneQueue, SetAddPopClearReset) {
  ResetSceneActions();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(AddSceneAction(68 + i % 3, i, i + 1, i + 2, i + 3, i + 4), i + 1);
  EXPECT_EQ(AddSceneAction(69, 9, 9, 9, 9, 9), kSceneQueueFull);  // the eighth slide is refused
  EXPECT_EQ(g_aSceneAction[7].m_anParam[0], 6);
  g_aSceneAction[3].m_nSpare1 = 55;
  // Setting the head ends the side entries' types but leaves their parameters.
  SetSceneAction(39, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[7], 8);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(g_aSceneAction[i].m_nType, 0);
  EXPECT_EQ(g_aSceneAction[2].m_anParam[0], 1);
  PopSceneAction();  // the parameters move up under type 0; the spare words stay
  EXPECT_EQ(g_aSceneAction[0].m_nType, 0);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[0], 0);
  EXPECT_EQ(g_aSceneAction[1].m_anParam[0], 1);
  EXPECT_EQ(g_aSceneAction[3].m_nSpare1, 55);
  EXPECT_EQ(g_aSceneAction[7].m_anParam[0], 0);
  // Slides in entries 1 and 2 move to 0 and 1.
  ResetSceneActions();
  SetSceneAction(65);
  AddSceneAction(68, 11);
  AddSceneAction(70, 22);
  PopSceneAction();
  EXPECT_EQ(g_aSceneAction[0].m_nType, 68);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[0], 11);
  EXPECT_EQ(g_aSceneAction[1].m_nType, 70);
  EXPECT_EQ(g_aSceneAction[2].m_nType, 0);
  // A type below 68 added goes to the head; clearing keeps spare words, resetting does not.
  EXPECT_EQ(AddSceneAction(40, 3), 0);
  EXPECT_EQ(g_aSceneAction[0].m_nType, 40);
  g_aSceneAction[0].m_nSpare2 = 4;
  ClearSceneActions();
  EXPECT_EQ(g_aSceneAction[0].m_nType, 0);
  EXPECT_EQ(g_aSceneAction[0].m_nSpare2, 4);
  ResetSceneActions();
  EXPECT_EQ(g_aSceneAction[0].m_nSpare2, 0);
}

TEST_F(Compose, OrderOfTheTableAndTheFillColour) {
  MakeSprites(4);
  // No background: both screens take the fill colour (0x00RRGGBB).
  g_crFill = 0x102030;
  DrawSprites();
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 0), (V{0x30, 0x20, 0x10}));
  EXPECT_EQ(Bgr(g_pVsScene, 639, 359), (V{0x30, 0x20, 0x10}));
  // Background, then normal sprites by index, then system sprites over them.
  Opaque(0, 1280, 720, 10);
  Opaque(1, 100, 100, 20, 1);  // a system sprite under the later normal ones
  Opaque(2, 50, 50, 30);
  Opaque(3, 30, 30, 40);
  DrawSprites();
  EXPECT_EQ(Bgr(g_pVsCompose, 10, 10)[0], 20);   // system sprite over everything
  EXPECT_EQ(Bgr(g_pVsCompose, 200, 10)[0], 10);
  EXPECT_EQ(Bgr(g_pVsScene, 10, 10)[0], 40);     // the scene keeps the normal sprites only
  EXPECT_EQ(Bgr(g_pVsScene, 40, 40)[0], 30);
  // The order warning names sprite 2 once per table, then sprite 3 too, and never stops drawing.
  EXPECT_EQ(OrderBoxes(), 2);
  DrawSprites();
  EXPECT_EQ(OrderBoxes(), 2);
  EXPECT_EQ(Boxes()[0], "[QOR] スプライトナンバー 2 より後のスプライトで通常スプライトを使用しています。\\nシステムスプライトを指定してください。");
  g_ppSprite[3]->m_szName.clear();  // unshown normal sprites count as well
  MakeSprites(4);
  Opaque(2, 10, 10, 1, 1);
  DrawSprites();
  EXPECT_EQ(OrderBoxes(), 3);
}

TEST_F(Compose, ButtonsInTheirLooks) {
  MakeSprites(1);
  Opaque(0, 1280, 720, 10);
  g_ppButton.push_back(MakeTableButton());
  g_ppButton.push_back(MakeTableButton());
  for (auto& b : g_ppButton) {
    Bytes px;
    for (int r = 0; r < 90; ++r)
      for (int c = 0; c < 4; ++c) px.insert(px.end(), {uint8_t(100 + r / 30), 0, 0, 255});
    b->m_cKind = 24;
    b->m_sWidth = 4;
    b->m_sHeight = 90;
    b->m_Pixels = px;
    b->m_szName = "b";
    b->m_cCellsM1 = 2;
  }
  g_ppButton[0]->m_cCell = 2;
  g_ppButton[1]->m_cCell = 3;
  g_ppButton[1]->m_sX = 20;
  DrawSprites();
  EXPECT_EQ(g_ppButton[0]->m_cCell, 0);  // a full redraw shows the normal look
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 0)[0], 100);
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 30)[0], 10);
  EXPECT_EQ(g_ppButton[1]->m_cCell, 3);  // hidden stays hidden
  EXPECT_EQ(Bgr(g_pVsCompose, 20, 0)[0], 10);
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0)[0], 10);
}

TEST_F(Compose, ScreenCopiesAndButtonsRedrawnInPlace) {
  Fill(g_pVsCompose, 9, 9, 9, 9);
  Fill(g_pVsDisplay, 1, 1, 1, 1);
  // Inclusive rectangles, the fallback when none is given, nothing without a source.
  CopyScreenRect(nullptr, g_pVsCompose->m_pcBits, g_pVsDisplay->m_pcBits, RECT{10, 10, 11, 11});
  EXPECT_EQ(Bgr(g_pVsDisplay, 11, 11)[0], 9);
  EXPECT_EQ(Bgr(g_pVsDisplay, 12, 11)[0], 1);
  CopyScreenRect(nullptr, nullptr, g_pVsDisplay->m_pcBits, RECT{0, 0, 5, 5});
  EXPECT_EQ(Bgr(g_pVsDisplay, 0, 0)[0], 1);
  RestoreScreenRect(RECT{1270, 715, 5000, 5000}, g_pVsDisplay->m_pcBits, g_pVsCompose->m_pcBits);
  EXPECT_EQ(Bgr(g_pVsDisplay, 1279, 719)[0], 9);
  EXPECT_EQ(Bgr(g_pVsDisplay, 1269, 719)[0], 1);
  // A three-look button: the cell's rectangle comes from the source screen, then the look is
  // drawn over it on the destination.
  MakeSprites(1);
  CSprite b;
  Bytes px;
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 4; ++c) px.insert(px.end(), {uint8_t(100 + r / 10), 0, 0, uint8_t(c < 2 ? 255 : 0)});
  b.m_cKind = 32;
  b.m_sWidth = 4;
  b.m_sHeight = 30;
  b.m_Pixels = px;
  b.m_szName = "b";
  b.m_cSystem = 1;
  Fill(g_pVsDisplay, 1, 1, 1, 1);
  DrawWindowButton(&b, 100, 200, 1, 2, 1, 3);
  // The hover look (101) over the copied 9, at full alpha through the two-pixel formula.
  EXPECT_EQ(Bgr(g_pVsDisplay, 100, 200)[0], 9 + (((101 - 9) * 127) >> 7));
  EXPECT_EQ(Bgr(g_pVsDisplay, 103, 209)[0], 9);   // a transparent pixel shows what was copied
  EXPECT_EQ(Bgr(g_pVsDisplay, 103, 210)[0], 1);   // one cell high
}
