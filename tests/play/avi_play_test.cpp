// The `avi` command in a game (script mode 1, where a click reaches the scene): the file covers
// the window while the script waits, its last picture stays, and a click takes it away and lets
// the script go on.
#include "tests/movie/tiny_avi.h"
#include "tests/play/fixture_game.h"

namespace {

using AviPlay = FixtureGame;

TEST_F(AviPlay, TheAviCoversTheWindowUntilAClick) {
  m_files.push_back({"tiny.avi", WriteAvi(TinyAvi())});
  const std::string script = "::START\n\nmode(1)\navi(\"tiny\")\nwait(500)\navi(\"none\")\n";
  const std::string input = "200 dump playing window\n1000 dump ended window\n" + Click(1100) + "1400 dump after window\n" +
                            Click(1600) + "1800 dump missing window\n";
  const PlayRun run = Play("avi", script, {}, input, 2000);
  auto at = [&](const std::string& dump, int x, int y) {
    const DumpImage img = run.Dump(dump);
    EXPECT_TRUE(img.ok) << dump;
    if (!img.ok) return std::vector<int>{};
    const uint8_t* p = img.at(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // Scaled over the whole client area.
  for (auto [x, y] : {std::pair{0, 0}, {640, 360}, {1279, 719}}) {
    EXPECT_EQ(at("playing", x, y), (std::vector<int>{255, 0, 0})) << x << "," << y;
    EXPECT_EQ(at("ended", x, y), (std::vector<int>{0, 0, 255})) << "the last picture stays";
  }
  EXPECT_EQ(at("after", 640, 360), (std::vector<int>{0, 0, 0})) << "the click took it away";
  // A missing file shows nothing, and the scene still waits for one click (the run ends in it).
  EXPECT_EQ(at("missing", 640, 360), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(run.Fields("box").empty());
}

}  // namespace
