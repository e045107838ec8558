// The demo game's script shows its scene through the real loader and interpreter: backgrounds,
// two characters with expressions (one an animated frame set), a system frame set, a button,
// a gauge and a greyed event picture.
#include "scene/wait_state.h"
#include "tests/archive/run_tool.h"
#include "tests/scene/sprite_fixture.h"

TEST_F(SceneTest, DemoScriptShowsItsScene) {
  namespace fs = std::filesystem;
  const fs::path out = m_dir / "demo";
  ToolRun r = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", out.string()}, m_dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The save folder, as the start-up makes it: the event picture's cgon writes global.dat.
  fs::create_directories(out / "save");
  plat::set_program_dir(out.string());
  plat::invalidate_path_cache();
  CArc grp;
  ASSERT_EQ(grp.Open((out / "GRP.VKP").string().c_str(), 0), 1);
  g_pArcGrp = &grp;
  // START declares what the opening uses and goes to the title; from there the title's first
  // button leads to the opening.
  StartScript("START");
  for (int i = 0; i < 20 && g_RootContext.m_szFile == "START"; ++i) ASSERT_TRUE(Steps());
  ASSERT_EQ(g_RootContext.m_szFile, "TITLE");
  ASSERT_EQ(LoadScript("START", "OPENING"), 1);
  g_RootContext.m_szFile = "START";
  g_szLabel = "OPENING";
  // Waits end at once here: only the pictures are looked at, up to the pause that ends them
  // (the story after it needs the message windows).
  for (int i = 0; i < 100 && !(g_RootContext.m_bEnded && !g_RootContext.m_pNext); ++i) {
    ASSERT_TRUE(Steps());
    DrawSprites();
    if (g_nPendState == PND_CLICK) break;
    g_nPendState = 0;
  }
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  ASSERT_EQ(g_ppSprite.size(), 4u);
  EXPECT_EQ(g_ppSprite[0]->m_szName, "bg03");
  EXPECT_EQ(g_ppSprite[0]->m_cKind, 24);
  EXPECT_EQ(g_ppSprite[2]->m_szName, "chr02a");
  EXPECT_EQ(g_ppSprite[2]->m_sX, 640 - 400);  // CENTER with the right anchor
  EXPECT_TRUE(g_ppSprite[1]->m_szName.empty());
  EXPECT_EQ(g_ppSprite[3]->m_cKind, 1);  // the system frame set stays through choff(-1)
  EXPECT_EQ(g_ppSprite[3]->m_szName, "anim01");
  EXPECT_EQ(g_ppButton[0]->m_szName, "btn01");
  EXPECT_EQ(g_ppGauge[0]->m_byShown, 1);
  EXPECT_EQ(g_ppGauge[0]->m_sValue, 60);
  EXPECT_EQ(g_nToneType, 0);
  CSymbol* seen = SymFind(g_pGlobalVarList, "ev01");
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->nValue, 1);
  EXPECT_TRUE(fs::exists(out / "save" / "global.dat"));
  // The last composed picture: the background under the character, the button's normal look.
  EXPECT_EQ(Bgr(g_pVsCompose, 5, 5), (std::vector<int>{60, 50, 30}));        // bg03's checker
  EXPECT_EQ(Bgr(g_pVsCompose, 1100, 570), (std::vector<int>{220, 240, 220}));  // btn01's stripes
  g_pArcGrp = nullptr;
}
