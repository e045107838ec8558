// The movie command: the file in the game's movie folder, "mpg" when the name has no extension,
// handed with the picture's position to the movie screen, after which the script goes on.
#include "app/core/screen_contract.h"
#include "script_fixture.h"

namespace {

struct Asked {
  std::string path;
  int32_t x, y;
};
std::vector<Asked> g_asked;

TEST_F(ScriptTest, MovieCommandPlaysTheFileOfTheMovieFolder) {
  const auto shell = g_pfnRunMovieMode;
  g_pfnRunMovieMode = [](const std::string& path, int32_t x, int32_t y) { g_asked.push_back({path, x, y}); };
  g_szProgramDir = m_dir.string();
  g_asked.clear();
  Write("L", "::START\n\nmovie(\"op\",100,50)\nmovie(\"ed.dat\",0,0)\nmovie(\"clip.\",-8,720)\n"
             "title(\"done\")\n");
  ASSERT_TRUE(Run("L"));
  g_pfnRunMovieMode = shell;
  g_szProgramDir.clear();
  const std::string movie = m_dir.string() + "\\movie\\";
  ASSERT_EQ(g_asked.size(), 3u);
  EXPECT_EQ(g_asked[0].path, movie + "op.mpg");
  EXPECT_EQ(g_asked[0].x, 100);
  EXPECT_EQ(g_asked[0].y, 50);
  EXPECT_EQ(g_asked[1].path, movie + "ed.dat");
  EXPECT_EQ(g_asked[2].path, movie + "clip.");
  EXPECT_EQ(g_asked[2].x, -8);
  EXPECT_EQ(g_asked[2].y, 720);
  // The script went on in the same frame.
  EXPECT_EQ(g_szCaption, "done");
}

}  // namespace
