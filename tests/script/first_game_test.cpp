// The first game of docs/script.md, taken from the page as it stands and played as its reader
// would: converted to Shift-JIS with CR LF, a background picture beside it, clicks on the texts
// and on the first choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "platform/cp932.h"
#include "tests/archive/run_tool.h"
#include "tests/play/dump_reader.h"
#include "tools/writers/image_writers.h"

namespace fs = std::filesystem;

namespace {

// The lines of the fenced block that follows the "first game" mark of the page.
std::vector<std::string> first_game_lines(std::string* why) {
  std::ifstream f(fs::path(QOR_SOURCE_DIR) / "docs" / "script.md");
  std::vector<std::string> out;
  std::string line;
  bool marked = false, inside = false;
  while (std::getline(f, line)) {
    if (!marked) {
      marked = line.rfind("<!-- first game:", 0) == 0;
      continue;
    }
    if (line.rfind("```", 0) == 0) {
      if (inside) return out;
      inside = true;
      continue;
    }
    if (inside) out.push_back(line);
  }
  *why = marked ? "the block after the mark does not end" : "no first game mark in docs/script.md";
  return {};
}

}  // namespace

TEST(FirstGame, RunsAsTheGuideWritesIt) {
  std::string why;
  const std::vector<std::string> lines = first_game_lines(&why);
  ASSERT_FALSE(lines.empty()) << why;
  qor_test::GameDir game;
  std::string script;
  for (const auto& l : lines) script += plat::utf8_to_sjis(l) + "\r\n";
  game.Write("txt/START.TXT", script);
  // The background the guide asks for: a 24-bit picture of one colour (B, G, R = 200, 120, 60).
  std::vector<uint8_t> bgra(size_t(1280) * 720 * 4);
  for (size_t i = 0; i < bgra.size(); i += 4) {
    bgra[i] = 200;
    bgra[i + 1] = 120;
    bgra[i + 2] = 60;
  }
  const auto bmp = WriteBmp24(1280, 720, bgra, true);
  game.Write("grp/bg01.bmp", std::string(bmp.begin(), bmp.end()));

  plat::headless::Config cfg;
  cfg.limit_ms = 12000;
  cfg.dump_dir = game.path.string();
  plat::headless::Runner r(cfg);
  // A click after each text (the choices come after the second one's click), then one on the
  // first choice: the second line of the page, the window at y 440, its text 40 below, lines
  // 28 + 8 pixels apart.
  r.Schedule(qor_test::Events({"2500 dump first display", "3000 mouse 640 200", "3000 button left down",
                               "3050 button left up", "6000 button left down", "6050 button left up",
                               "8000 mouse 200 534", "9000 button left down", "9050 button left up"}));
  r.Install();
  ASSERT_EQ(QorMain(), 0);

  EXPECT_EQ(qor_test::LogOf(r, "box"), std::vector<std::string>{}) << "the guide's game shows a box";
  EXPECT_EQ(qor_test::LogOf(r, "caption").front(), "はじめてのゲーム");
  EXPECT_EQ(qor_test::LogOf(r, "text"),
            (std::vector<std::string>{"こんにちは。はじめてのゲームへようこそ。\\f", "クリックで進みます。どちらへ行きますか。",
                                      "右へ行きました。"}));
  EXPECT_EQ(qor_test::LogOf(r, "choice"), std::vector<std::string>{"0"});
  // The background is on the screen, and the first text over it.
  DumpImage shot = ReadDump(slurp(game.path / "first.png"));
  ASSERT_TRUE(shot.ok);
  const uint8_t* corner = shot.at(10, 10);
  EXPECT_EQ(corner[0], 60);
  EXPECT_EQ(corner[1], 120);
  EXPECT_EQ(corner[2], 200);
  int text_pixels = 0;
  for (int y = 470; y < 520; ++y)
    for (int x = 80; x < 700; ++x)
      if (shot.at(x, y)[0] != 60) ++text_pixels;
  EXPECT_GT(text_pixels, 1000) << "no text in the window";
}
