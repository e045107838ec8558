// The demo game's START, found in each of its three places: the plain text file, the packed file
// under SCR and the member of the SCR archive.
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
  cfg.limit_ms = 3000;
  plat::headless::Runner r(cfg);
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
  const std::vector<std::string> captions = {"ＱＯＲ　デモ", "ＱＯＲ　デモ － 月", "ＱＯＲ　デモ － 火",
                                             "ＱＯＲ　デモ － 水", "ＱＯＲ　デモ － おわり"};
  EXPECT_EQ(RunDemo(game), captions) << "txt\\START.TXT";

  std::ifstream f(game / "txt" / "START.TXT", std::ios::binary);
  const std::vector<uint8_t> text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  fs::remove_all(game / "txt");
  fs::remove_all(game / "save");
  EXPECT_EQ(RunDemo(game), captions) << "the member START.SCR of SCR.VKP";

  fs::remove(game / "SCR.VKP");
  fs::create_directories(game / "scr");
  const auto packed = HuffmanEncode(text);
  std::ofstream(game / "scr" / "start.scr", std::ios::binary).write(reinterpret_cast<const char*>(packed.data()),
                                                                   std::streamsize(packed.size()));
  EXPECT_EQ(RunDemo(game), captions) << "SCR\\START.scr";
  plat::set_program_dir(dir.path.string());
}
