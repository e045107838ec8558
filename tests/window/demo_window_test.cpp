// The demo game's window pictures fit their slots: a frame with alpha, wait icons of four square
// cells, a name box, system buttons and backlog buttons of three looks.
#include "tests/archive/run_tool.h"
#include "tests/window/window_fixture.h"

TEST_F(WindowTest, TheDemoGamesWindowPicturesFitTheirSlots) {
  namespace fs = std::filesystem;
  const fs::path out = m_dir / "demo";
  ToolRun r = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", out.string()}, m_dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The demo's pictures in this game folder, with a script of our own.
  fs::copy(out / "grp", m_dir / "grp", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  plat::invalidate_path_cache();
  CArc grp;
  ASSERT_EQ(grp.Open((out / "GRP.VKP").string().c_str(), 0), 1);
  g_pArcGrp = &grp;
  ASSERT_TRUE(Script(
      "wnd(1)\n"
      "wnd(0,POS,50,500)\n"
      "wnd(0,SIZE,1180,200)\n"
      "wnd(0,FRM,\"msgwnd01\",0,0)\n"
      "wnd(0,FP,\"pwait01\",1120,160)\n"
      "wnd(0,PP,\"lwait01\")\n"
      "wnd(0,BTN,\"automode\",\"automode\",900,8)\n"
      "wnd(0,BTN,\"calllog\",\"calllog\",1030,8)\n"
      "wbl(BTN,\"logup\",0,1200,100)\n"
      "wbl(BTN,\"logdown\",1,1200,200)\n"
      "wbl(BTN,\"logprev\",2,1200,300)\n"
      "wbl(BTN,\"lognext\",3,1200,400)\n"
      "wbl(BTN,\"logclose\",4,1200,600)\n"
      "wnd(0,TXT,40,40,6,0,4,40)\n"
      "fnt(24,0xFFFFFF,2,0x202020)\n"
      "wndon(300)\n"
      "cls(0)\n"));
  EXPECT_EQ(g_ppMsgWindow[0]->m_cState, kWndShown);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  ASSERT_EQ(g_ppMsgWindow.size(), 1u);
  const CMsgWindow& w = *g_ppMsgWindow[0];
  EXPECT_EQ(w.m_Frame.m_cKind, 32);
  EXPECT_EQ((std::vector<int>{w.m_sWidth, w.m_sHeight}), (std::vector<int>{1180, 200}));
  EXPECT_EQ(w.m_PageIcon.m_cCellsM1, 3);
  EXPECT_EQ(w.m_LineIcon.m_cCellsM1, 3);
  ASSERT_EQ(w.m_Buttons.size(), 2u);
  EXPECT_EQ(w.m_Buttons[0]->CellHeight(), 40);
  for (auto& b : g_ppLogButton) EXPECT_EQ(b->CellHeight(), 32) << b->m_szName;
  LoadNameWindow();
  int32_t bw = 0, bh = 0;
  NameBoxSize(&bw, &bh);
  EXPECT_EQ((std::vector<int>{bw, bh}), (std::vector<int>{304, 96}));
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  g_pArcGrp = nullptr;
}
