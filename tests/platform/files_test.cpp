#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp932.h"
#include "tests/platform/temp_dir.h"

namespace fs = std::filesystem;

namespace {
void touch(const fs::path& p, const std::string& data = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}
}  // namespace

TEST(Files, ComponentsMatchWithoutRegardToCase) {
  TempDir t;
  touch(t.path / "GRP" / "Bg01.ABM", "abm");
  touch(t.path / "txt" / "START.TXT", "s");
  plat::set_program_dir(t.path.string());
  struct Case {
    const char* name;
    bool found;
  } cases[] = {
      {"grp\\bg01.abm", true},
      {"GRP\\BG01.ABM", true},
      {"Grp/Bg01.abm", true},
      {"TXT\\start.txt", true},
      {"grp\\bg02.abm", false},
      {"grp\\..\\txt\\START.TXT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::file_exists(c.name), c.found) << c.name;
  auto data = plat::read_file(plat::program_dir() + "\\grp\\BG01.abm");
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->begin(), data->end()), "abm");
}

TEST(Files, ShiftJisNamesFindTheirUtf8Files) {
  TempDir t;
  touch(t.path / "bgm" / "曲01.ogg");
  plat::set_program_dir(t.path.string());
  EXPECT_TRUE(plat::file_exists("BGM\\" + SJ("曲01.OGG")));
}

TEST(Files, UnsafeNamesAreRecognised) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {{"a.bmp", true}, {"sub\\a.bmp", true}, {"..\\a.bmp", false}, {"a\\..\\..\\b", false},
               {"/etc/passwd", false}, {"\\x", false}, {"C:\\x", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(plat::is_safe_relative_name(c.name), c.safe) << c.name;
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir t;
  plat::set_program_dir(t.path.string());
  ASSERT_TRUE(plat::create_dir("save"));
  ASSERT_TRUE(plat::write_file_atomic("save\\system.dat", "old", 3));
  ASSERT_TRUE(plat::write_file_atomic("SAVE\\system.dat", "newer", 5));
  auto d = plat::read_file("save\\SYSTEM.DAT");
  ASSERT_TRUE(d);
  EXPECT_EQ(std::string(d->begin(), d->end()), "newer");
  int n = 0;
  for (auto& e : fs::directory_iterator(t.path / "save")) (void)e, ++n;
  EXPECT_EQ(n, 1);
  // A folder that cannot be written leaves nothing and reports the failure.
  EXPECT_FALSE(plat::write_file_atomic("nofolder\\x.dat", "x", 1));
}

TEST(Cp932, RoundTripsJapaneseAndKeepsTheWaveDash) {
  std::string s = plat::utf8_to_sjis("ＫＥＳＴＲＡＮ　体験版");
  EXPECT_EQ(s.size(), 22u);
  EXPECT_EQ(plat::sjis_to_utf8(s), "ＫＥＳＴＲＡＮ　体験版");
  EXPECT_EQ(plat::sjis_to_utf8("\x81\x5C"), "―");
  // A lone lead byte does not stop the conversion.
  EXPECT_EQ(plat::sjis_to_utf8("a\x82"), "a\xEF\xBF\xBD");
}
