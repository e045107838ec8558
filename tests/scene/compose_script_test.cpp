// A scene built by a script through the real loader and interpreter on a game folder made by our
// writers: background, two characters placed by anchor, a greyed event picture, a gauge and a
// button, probed on the scene and composition screens; then bad values from scripts.
#include "tests/scene/sprite_fixture.h"

#include "scene/wait_state.h"

namespace {

using V = std::vector<int>;

// The two-pixel blend formula the screens take for even widths with the switch on.
int Mix(int d, int s, int a) { return d + (((s - d) * (a >> 1)) >> 7); }

class ScriptScene : public SceneTest {
 public:
  // Every script file is entered at its START label.
  void Script(const std::string& name, const std::string& body) { Write(name, "::START\n\n" + body + "::END\n"); }
  void SetUp() override {
    SceneTest::SetUp();
    Bytes bg(size_t(1280) * 720 * 4);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) {
        uint8_t* p = &bg[(size_t(y) * 1280 + x) * 4];
        p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 77, p[3] = 255;
      }
    Bytes chr_a = Solid(200, 300, 200, 40, 10, 255);
    for (size_t i = size_t(200) * 150 * 4 + 3; i < chr_a.size(); i += 4) chr_a[i] = 128;  // lower half
    Bytes button;
    for (int r = 0; r < 90; ++r)
      for (int c = 0; c < 80; ++c) button.insert(button.end(), {uint8_t(50 * (1 + r / 30)), uint8_t(50 * (1 + r / 30)), 9, 255});
    Archive({{"bg01.abm", WriteAbm24(1280, 720, bg, true)},
             {"chr_a.cmp", HuffmanEncode(WriteAbm32(200, 300, chr_a))},
             {"chr_b.abm", WriteAbm32(200, 300, Solid(200, 300, 10, 220, 40, 255))},
             {"ev01.abm", WriteAbm24(200, 100, Solid(200, 100, 255, 0, 0, 255), true)},
             {"btn01.bmp", WriteBmp24(80, 90, button, true)}});
  }
};

}  // namespace

TEST_F(ScriptScene, BackgroundCharactersEventGaugeAndButton) {
  Script("START",
        "spr(5)\n"
        "ch(1,6,1)\n"
        "ch(2,6,2)\n"
        "ch(2,5,1)\n"
        "mono(0)\n"
        "chon(3,\"ev01\",540,500,0,0)\n"
        "mono(-1)\n"
        "bgon(\"bg01\",0,0)\n"
        "chon(1,\"chr_a\",LEFT,100,0,0)\n"
        "chon(2,\"chr_b\",RIGHT,120,0,0)\n"
        "btn(1)\n"
        "btnset(0,\"btn01\",1000,600)\n"
        "gg(1)\n"
        "gg(0,1,300,10)\n"
        "gg(0,2,100,650)\n"
        "gg(0,4,10)\n"
        "gg(0,6,0xFF8000)\n"
        "gg(0,7,5)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  ASSERT_EQ(g_ppSprite.size(), 5u);
  EXPECT_EQ(g_ppSprite[1]->m_sX, 220);  // LEFT 320, centre anchor: half of 200 back
  EXPECT_EQ(g_ppSprite[2]->m_sX, 759);  // RIGHT 959, right anchor: the whole width back
  EXPECT_EQ(g_nToneType, 0);

  DrawSprites();  // as the transitions do before they show the scene
  struct Probe {
    int x, y;
    V compose;
  } probes[] = {
      {5, 5, {5, 5, 77}},
      {219, 150, {219, 150, 77}},                                          // just left of chr_a
      {230, 110, {Mix(230, 200, 255), Mix(110, 40, 255), Mix(77, 10, 255)}},  // chr_a, opaque half
      {230, 260, {Mix(230, 200, 128), Mix(4, 40, 128), Mix(77, 10, 128)}},    // chr_a, half alpha
      {800, 200, {42, 255, 117}},                                          // chr_b additive
      {959, 200, {959 & 255, 200, 77}},
      {540, 500, {150, 150, 150}},                                         // the event picture in grey
      {739, 599, {150, 150, 150}},
      {740, 599, {740 & 255, 599 & 255, 77}},
      {1000, 600, {50, 50, 9}},                                            // the button's normal look
      {1079, 629, {50, 50, 9}},
      {1000, 630, {1000 & 255, 630 & 255, 77}},
  };
  for (const Probe& p : probes) EXPECT_EQ(Bgr(g_pVsCompose, p.x, p.y), p.compose) << p.x << "," << p.y;
  EXPECT_EQ(Bgr(g_pVsScene, 1000, 600), (V{1000 & 255, 600 & 255, 77}));  // buttons only on the composition
  EXPECT_EQ(Bgr(g_pVsScene, 540, 500), (V{150, 150, 150}));

  // The gauge: its rectangle goes to the display, then the bar (half of 300) is drawn on the
  // composition, rows counted from the bottom: y 650..661 is screen rows 58..69.
  Fill(g_pVsDisplay, 1, 1, 1, 1);
  Script("GAUGE", "ggon(0,0)\n");
  ASSERT_TRUE(Run("GAUGE"));
  EXPECT_EQ(g_ppGauge[0]->m_byShown, 1);
  EXPECT_EQ(Bgr(g_pVsDisplay, 100, 650), (V{100, 650 & 255, 77}));
  EXPECT_EQ(Bgr(g_pVsDisplay, 100, 649), (V{1, 1, 1}));
  EXPECT_EQ(Bgra(g_pVsCompose, 100, 58), (V{0, 128, 255, 0}));
  EXPECT_EQ(Bgra(g_pVsCompose, 249, 69), (V{0, 128, 255, 0}));
  EXPECT_EQ(Bgr(g_pVsCompose, 250, 69), (V{250, 69, 77}));
  EXPECT_EQ(Bgr(g_pVsCompose, 100, 70), (V{100, 70, 77}));
  EXPECT_EQ(Bgr(g_pVsCompose, 100, 57), (V{100, 57, 77}));
  // With a duration the bar is left to the queue.
  Script("TIMED", "gg(0,3,50)\nggon(0,400)\n");
  ASSERT_TRUE(Run("TIMED"));
  EXPECT_EQ(g_aSceneAction[0].m_nType, 76);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[2], 300);
  EXPECT_EQ(g_aSceneAction[0].m_anParam[4], 400);
}

TEST_F(ScriptScene, CharacterPlacementByAnchor) {
  Archive({{"w200.abm", WriteAbm32(200, 4, Solid(200, 4, 1, 1, 1, 255))}});
  struct Case {
    int anchor;
    const char* pos;
    int x;
  } cases[] = {{2, "RIGHT", 759}, {1, "RIGHT", 859}, {0, "RIGHT", 959}, {1, "CENTER", 540},
               {0, "LEFT", 320},  {2, "-40", -240},  {7, "1000", 1000}};
  for (const Case& c : cases) {
    Script("START", "spr(2)\nch(1,6," + std::to_string(c.anchor) + ")\nchon(1,\"w200\"," + c.pos + ",3,0,0)\n");
    ASSERT_TRUE(Run());
    EXPECT_EQ(g_ppSprite[1]->m_sX, c.x) << c.anchor << " " << c.pos;
  }
  // NON keeps the place of a shown sprite and still loads; on an unshown one it warns.
  Script("START", "chon(1,\"w200\",NON,9,0,0)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_ppSprite[1]->m_sX, 1000);
  EXPECT_EQ(g_ppSprite[1]->m_sY, 9);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  Script("START", "spr(2)\nchon(1,\"w200\",NON,9,0,0)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[QOR] 表示されていないスプライトに【NON】コマンドを指定しています。"});
}

TEST_F(ScriptScene, ToneAndGlobalsOfTheImageCommands) {
  Script("START",
        "spr(2)\n"
        "mono(0)\n"
        "chon(1,\"ev01\",0,0,0,0)\n"
        "mono(-1)\n"
        "chon(0,\"ev01\",0,0,0,0)\n"
        "cgon(\"ev01\",0,0)\n"
        "fill(1,2,3)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_ppSprite[1]->m_Pixels[0], 150);  // greyed, and stays grey after mono(-1)
  EXPECT_EQ(g_ppSprite[0]->m_Pixels[0], 255);  // not tinted after mono(-1)
  CSymbol* seen = SymFind(g_pGlobalVarList, "ev01");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->nValue, 1);
  EXPECT_TRUE(g_ppSprite[0]->m_szName.empty());  // fill takes the background away
  EXPECT_EQ(g_crFill, 0x010203u);
  Script("START", "mono(4)\n");  // a negative of what is shown: the event picture's grey
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_ppSprite[1]->m_Pixels[0], 105);
  EXPECT_EQ(g_nToneType, 5);
}

TEST_F(ScriptScene, ButtonCommands) {
  Script("START",
        "btn(2)\n"
        "btnset(0,\"btn01\",10,20)\n"
        "btnset(1,\"btn01\",\"x\",30)\n"
        "btnset(\"a\",\"btn01\",1,1)\n"
        "btnset(1,5,1,1)\n"
        "btnoff(1)\n"
        "btnreset(\"z\")\n"
        "rbtn(7)\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[デバッグ] btnsetコマンドの第3引数に不正な値が渡されました。",
                                               "[デバッグ] btnsetコマンドの第1引数に不正な値が渡されました。",
                                               "[デバッグ] btnsetコマンドの第2引数に不正な値が渡されました。",
                                               "[デバッグ] btnresetコマンドに不正な値が渡されました。"}));
  CButtonSprite* b0 = g_ppButton[0].get();
  EXPECT_EQ(b0->m_sX, 10);
  EXPECT_EQ(b0->m_cCellsM1, 2);
  EXPECT_EQ(g_ppButton[1]->m_cCell, 3);
  EXPECT_TRUE(g_ppButton[1]->m_szName.empty());
  EXPECT_EQ(s_qor->m_nRbtn, 7);
  Script("START", "btnreset(-1)\nbtnenable(1)\n");
  g_nMsgMode = 8;
  ASSERT_TRUE(Run());
  EXPECT_EQ(s_qor->m_nRbtn, -1);
  EXPECT_EQ(g_nPendState, 0u);
  Script("START", "btnenable\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_nPendState, 0x40u);
  EXPECT_EQ(g_nMsgMode, 1);
  g_nPendState = 0;
  g_nMsgMode = 1;
}

TEST_F(ScriptScene, BadValuesGiveTheBoxOrNothing) {
  struct Case {
    std::string script;
    std::vector<std::string> boxes;
  } cases[] = {
      {"spr(-1)\nspr(2147483647)\nspr(0)\n", {}},
      {"spr(4096)\nch(-1,1,8192,8192)\nbtn(4096)\nbtn(-1,1,8192,8192)\nspr(3)\n", {}},  // too much at once
      {"btn(-1)\nbtn(2147483647)\ngg(2147483647)\ngg(-1)\n", {}},
      {"ch(0,1,-5,10)\nch(0,1,2147483647,2147483647)\nbg(0,1,-1,-1)\nbtn(0,1,100000,5)\n", {}},
      {"ch(99,2,1,1)\n", {"[デバッグ] ch コマンドのスプライト指定が間違っています。"}},
      {"ch(-2,2,0,0)\n", {"[デバッグ] ch コマンドのスプライト指定が間違っています。"}},
      {"btn(5,2,1,1)\n", {"[デバッグ] btn コマンドのボタン番号指定が間違っています。"}},
      {"gg(9,1,1,1)\n", {"[デバッグ] gg コマンドのゲージ番号指定が間違っています。"}},
      {"ggoff(9)\n", {"[デバッグ] ggoff コマンドのゲージ番号指定が間違っています。"}},
      {"ggon(2147483647)\n", {"[デバッグ] gg コマンドのゲージ番号指定が間違っています。"}},
      {"gg(0,5,4)\nggon(0,0)\n", {"[デバッグ] ゲージ番号0のゲージに設定された方向が不正です。"}},
      {"gg(0,5,2)\nggon(0,0)\n", {}},
      {"gg(0,2,0,719)\ngg(0,1,1280,32767)\ngg(0,4,1)\ngg(0,7,1)\nggon(0,0)\n", {}},  // a bar at y 719
      {"gg(0,4,0)\ngg(0,7,5)\nggon(0,0)\n", {}},                                       // maximum 0
      {"gg(0,1,-300,-10)\ngg(0,2,-32768,-32768)\ngg(0,4,-1)\ngg(0,7,32767)\nggon(0,0)\n", {}},
      {"gg(0,8,2147483647)\ngg(0,3,-2147483647)\nggon(0,0)\n", {}},
      {"chon(1,\"w\",0,0,2147483647,-1)\n", {}},
      {"chon(1,\"missing\",0,0,0,0)\n", {"[ファイルオープンエラー] 不正なグラフィック指定：missing"}},
      {"chon(99,\"w\",0,0,0,0)\nchon(-1,\"w\",0,0,0,0)\nchoff(99)\nchoff(-7)\n", {}},
      {"chon(1,2,3)\n", {"[デバッグ] chonコマンドに不正な引数が渡されました。"}},
      {"bgon(5)\n", {"[デバッグ] bgonコマンドに不正な引数が渡されました。"}},
      {"cgon(5)\n", {"[デバッグ] cgonコマンドに不正な引数が渡されました。"}},
      {"bmp(5)\n", {"[デバッグ] bmpコマンドに不正な引数が渡されました。"}},
      {"bmp(\"../../w\")\n", {"[ファイルオープンエラー] 不正なグラフィック指定：../../w"}},
      {"mono(2147483647)\nmono(-2147483648)\n", {}},
      {"ch(1,4,99)\nch(1,5,-1)\nch(-1,5,5)\nch(1,6,-3)\n", {}},
  };
  Archive({{"w.abm", WriteAbm32(6, 4, Solid(6, 4, 1, 1, 1, 255))}});
  for (const Case& c : cases) {
    InitSpriteTables();
    Script("PRE", "spr(3)\ngg(1)\ngg(0,1,10,10)\ngg(0,4,10)\ngg(0,7,5)\nbtn(1)\nchon(1,\"w\",0,0,0,0)\n");
    ASSERT_TRUE(Run("PRE"));
    m_logStart = s_runner->LogLines().size();
    Script("START", c.script);
    ASSERT_TRUE(Run()) << c.script;
    EXPECT_EQ(Boxes(), c.boxes) << c.script;
    for (auto& s : g_ppSprite) DrawSprite(s.get(), s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
    DrawSprites();
  }
  EXPECT_EQ(g_ppSprite[1]->m_cBlend, 0);
  EXPECT_EQ(g_ppSprite[1]->m_cSystem, 0);
}
