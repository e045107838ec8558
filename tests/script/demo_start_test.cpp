// The demo game's START, found in each of its three places: the plain text file, the packed file
// under SCR and the member of the SCR archive. START goes to the title first, whose first button
// starts the opening.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "tools/writers/huffman_encode.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> RunDemo(const fs::path& game) {
  plat::set_program_dir(game.string());
  plat::headless::Config cfg;
  cfg.limit_ms = 9000;
  plat::headless::Runner r(cfg);
  // After the brand logo, "はじめから" on the title.
  r.Schedule(qor_test::Events({"5800 mouse 640 248", "5900 button left down", "5950 button left up"}));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(qor_test::LogOf(r, "box").empty());
  return qor_test::LogOf(r, "caption");
}

}  // namespace

TEST(DemoStart, RunsFromItsTextTheArchiveMemberAndThePackedFileAlike) {
  qor_test::GameDir dir;
  const fs::path game = dir.path / "demo";
  const std::string cmd = "'" + std::string(QOR_BIN_DIR) + "/mkdemo' '" + QOR_SOURCE_DIR + "/demo' '" + game.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::vector<std::string> captions = {"ＱＯＲ　デモ", "ＱＯＲ　デモ", "ＱＯＲ　デモ － 月", "ＱＯＲ　デモ － 火",
                                             "ＱＯＲ　デモ － 水", "ＱＯＲ　デモ － おわり"};
  EXPECT_EQ(RunDemo(game), captions) << "txt\\START.TXT";

  auto read = [&](const char* name) {
    std::ifstream f(game / "txt" / name, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  };
  const std::vector<uint8_t> text = read("START.TXT"), title = read("TITLE.TXT");
  fs::remove_all(game / "txt");
  fs::remove_all(game / "save");
  EXPECT_EQ(RunDemo(game), captions) << "the member START.SCR of SCR.VKP";

  fs::remove(game / "SCR.VKP");
  fs::create_directories(game / "scr");
  for (const auto& [name, bytes] : {std::pair{"start.scr", text}, std::pair{"title.scr", title}}) {
    const auto packed = HuffmanEncode(bytes);
    std::ofstream(game / "scr" / name, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                               std::streamsize(packed.size()));
  }
  EXPECT_EQ(RunDemo(game), captions) << "SCR\\START.scr";
  plat::set_program_dir(dir.path.string());
}
