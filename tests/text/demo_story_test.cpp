// The demo game's story, run from the script mkdemo stores: every message reaches the window
// whole, speakers are named, and the pages end where the script ends them.
#include <cstdlib>

#include "archive/arc.h"
#include "scene/choice.h"
#include "text_fixture.h"

namespace {

using DemoStoryTest = TextTest;

TEST_F(DemoStoryTest, TheStoryRunsPageByPage) {
  namespace fs = std::filesystem;
  const fs::path game = m_dir / "demo";
  const std::string cmd = "'" + std::string(QOR_BIN_DIR) + "/mkdemo' '" + QOR_SOURCE_DIR + "/demo' '" + game.string() + "' >/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // The save folder, as the start-up makes it: the story's end writes the read marks.
  fs::create_directories(game / "save");
  plat::set_program_dir(game.string());
  plat::invalidate_path_cache();
  CArc grp;
  ASSERT_EQ(grp.Open((game / "GRP.VKP").string().c_str(), 0), 1);
  g_pArcGrp = &grp;
  struct ArcReset {
    ~ArcReset() { g_pArcGrp = nullptr; }
  } arc_reset;
  // The pictures before the story are the composition tests' business.
  ASSERT_EQ(LoadScript("START", "STORY"), 1);
  g_RootContext.m_szFile = "START";
  g_szLabel = "STORY";
  // The window `wnd` would make; only the text is looked at here.
  MakeWindow(40, 4);
  g_nTextSpeed = 3;

  std::vector<std::string> pages, speakers;
  // The story's last line goes back to the title, which clears the backlog: its count is taken
  // before each step.
  size_t logged = 0;
  for (int i = 0; i < 2000 && !(g_RootContext.m_bEnded && !g_RootContext.m_pNext) && g_RootContext.m_szFile == "START";
       ++i) {
    logged = g_pLogList.Count();
    ASSERT_TRUE(Steps());
    if (g_nPendState == PND_MSGOUT) {
      if (!g_szSpeakerName.empty()) speakers.push_back(plat::sjis_to_utf8(g_szSpeakerName));
      Frame();
    }
    if (g_nPendState == PND_FPROMPT) {
      // The click at a page end clears the window.
      pages.push_back(plat::sjis_to_utf8(g_pszPageText));
      g_pszPageText.clear();
      CurrentMsgWindow()->Home();
      g_szSpeakerName.clear();
    }
    ASSERT_NE(g_nPendState, PND_MSGOUT);
    // The second of the three choices.
    if (g_nPendState == PND_SLCT) SetResultInt(1);
    g_nPendState = 0;
  }
  EXPECT_EQ(Logged("box"), std::vector<std::string>{});
  EXPECT_EQ(speakers, (std::vector<std::string>{"花子", "太郎", "花子", "太郎", "花子", "太郎", "太郎"}));
  EXPECT_EQ(pages, (std::vector<std::string>{
                       "夕暮れの駅前に、小さな風が吹いていた。\\f",
                       "[花子]「ごめん、待った？」\\f",
                       "[太郎]「ううん、今来たところ。」\\f",
                       "改札の向こうで、時計が六時を打った。\\n人の波が、ゆっくりと流れていく。\\f",
                       "[花子]「本当は、三十分前からいたでしょう。」\\f",
                       "[太郎]「……どうして分かったの？」\\f",
                       "花子は笑って、太郎の肩の木の葉を払った。\\f",
                       "[花子]「\\c0003ほら、ここに証拠があるもの。」\\f",
                       "二人は並んで、夜の町へ歩き出した。\\f",
                       // The question, then the branch of the second choice.
                       "[太郎]「さて、どこへ行こうか。」\\n[太郎]「川の音を聞きながら、ゆっくり歩こう。」\\f",
                       "夜の町に、灯りがひとつずつともり始めた。\\f",
                   }));
  // Twelve messages in the backlog: the two lines of one join into one.
  EXPECT_EQ(logged, 12u);
  EXPECT_EQ(g_RootContext.m_szFile, "TITLE");
}

}  // namespace
