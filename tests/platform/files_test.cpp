#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/cp932.h"
#include "platform/name_chars.h"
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
  touch(t.path / "Zone" / "ZZ.abm");
  touch(t.path / "GRP" / "[a.bmp");
  touch(t.path / "GRP" / "@b.bmp");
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
      // The ends of the alphabet fold; the bytes next to them do not.
      {"zONE\\zz.ABM", true},
      {"grp\\[A.BMP", true},
      {"grp\\{a.bmp", false},
      {"grp\\@B.bmp", true},
      {"grp\\`b.bmp", false},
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

TEST(Cp932, ABadByteCostsOnlyItself) {
  // What follows a byte that starts no character survives, in boxes, names and file matching alike.
  struct Case {
    const char* what;
    std::string sjis, utf8;
  } cases[] = {
      {"a byte no character uses", "\x80" + SJ("あ"), "\xEF\xBF\xBD" "あ"},
      {"the last byte value", "\xFF" "A", "\xEF\xBF\xBD" "A"},
      {"a lead byte before a byte that cannot follow it", "\x81" " x", "\xEF\xBF\xBD" " x"},
      {"an unassigned pair", "\x85\x40" "b", "\xEF\xBF\xBD" "@b"},
      {"two bad bytes in a row", "\xFF\xFF" "c", "\xEF\xBF\xBD\xEF\xBF\xBD" "c"},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::sjis_to_utf8(c.sjis), c.utf8) << c.what;
}

namespace {
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

// Many two-byte characters end in 0x5C, the backslash byte: it separates nothing there.
TEST(Files, ShiftJisNamesWithABackslashTrailByteAreFound) {
  TempDir t;
  // On disk one name in CP932 bytes, the others in UTF-8.
  touch(t.path / "txt" / SJ("ソラ.TXT"), "cp932");
  touch(t.path / "GRP" / "表示.abm", "utf8");
  touch(t.path / "十" / "能力.BMP", "nested");
  plat::set_program_dir(t.path.string());
  struct Case {
    std::string name, data;
  } cases[] = {
      {"txt\\" + SJ("ソラ") + ".txt", "cp932"},
      {plat::program_dir() + "\\TXT\\" + SJ("ソラ.TXT"), "cp932"},
      {"grp\\" + SJ("表示.ABM"), "utf8"},
      {"GRP/" + SJ("表示.abm"), "utf8"},
      {SJ("十") + "\\" + SJ("能力.bmp"), "nested"},
  };
  for (const auto& c : cases) {
    if (c.name[0] != '/') {
      EXPECT_TRUE(plat::is_safe_relative_name(c.name)) << plat::sjis_to_utf8(c.name);
    }
    EXPECT_TRUE(plat::file_exists(c.name)) << plat::sjis_to_utf8(c.name);
    auto d = plat::read_file(c.name);
    ASSERT_TRUE(d) << plat::sjis_to_utf8(c.name);
    EXPECT_EQ(std::string(d->begin(), d->end()), c.data);
  }
  // A new file keeps its trail byte, in the folder named before the last real separator.
  ASSERT_TRUE(plat::create_dir("save"));
  ASSERT_TRUE(plat::write_file_atomic("save\\" + SJ("表.dat"), "w", 1));
  EXPECT_EQ(slurp(t.path / "save" / SJ("表.dat")), "w");
}

TEST(NameChars, OnlyASingleByteBackslashSeparates) {
  struct Case {
    std::string name;
    size_t last;
  } cases[] = {
      {SJ("表示.abm"), std::string::npos},
      {"GRP\\" + SJ("表"), 3},
      {SJ("ソ") + "\\" + SJ("十"), 2},
      {SJ("能") + "/x", 2},
      {"a\\b/c", 3},
      // A lead byte at the end has no trail: the byte after it is its own.
      {"a\x83", std::string::npos},
      {"\x83/", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::last_name_separator(c.name), c.last) << plat::sjis_to_utf8(c.name);
  EXPECT_EQ(plat::name_with_slashes("sub\\" + SJ("ソ") + "\\x"), "sub/" + SJ("ソ") + "/x");
  // A trail byte never joins a ".." to the character before it.
  EXPECT_TRUE(plat::is_safe_relative_name(SJ("ソ") + ".."));
  EXPECT_FALSE(plat::is_safe_relative_name(SJ("ソ") + "\\..\\..\\x"));
}

// A game folder can ship links. None of them leads a name of the game out of the folder.
TEST(Files, LinksOutOfTheGameFolderAreTakenAsMissing) {
  TempDir game, outside;
  touch(outside.path / "secret.bmp", "secret");
  touch(game.path / "GRP" / "real.bmp", "inside");
  fs::create_symlink(outside.path / "secret.bmp", game.path / "GRP" / "out.bmp");
  fs::create_symlink(game.path / "GRP" / "real.bmp", game.path / "GRP" / "in.bmp");
  fs::create_directories(outside.path / "dir");
  fs::create_symlink(outside.path / "dir", game.path / "linked");
  touch(outside.path / "dir" / "a.txt", "far");
  plat::set_program_dir(game.path.string());
  struct Case {
    const char* name;
    bool found;
  } cases[] = {{"GRP\\out.bmp", false}, {"GRP\\in.bmp", true}, {"linked\\a.txt", false}, {"grp\\real.bmp", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(plat::file_exists(c.name), c.found) << c.name;
    EXPECT_EQ(plat::read_file(c.name).has_value(), c.found) << c.name;
    EXPECT_EQ(plat::resolve_inside(c.name).has_value(), c.found) << c.name;
  }
  // The real place is what an opener gets.
  EXPECT_EQ(*plat::resolve_inside("GRP\\in.bmp"), fs::canonical(game.path / "GRP" / "real.bmp").string());
  EXPECT_FALSE(plat::dir_exists("linked"));
  // A save folder that is a link outside takes no file.
  fs::create_symlink(outside.path / "dir", game.path / "save");
  EXPECT_FALSE(plat::create_dir("save"));
  EXPECT_FALSE(plat::write_file_atomic("save\\global.dat", "x", 1));
  EXPECT_FALSE(fs::exists(outside.path / "dir" / "global.dat"));
}

TEST(Files, ASavedFileThatIsALinkIsNotReadThrough) {
  TempDir game;
  touch(game.path / "save" / "other.dat", "other");
  fs::create_symlink(game.path / "save" / "other.dat", game.path / "save" / "global.dat");
  plat::set_program_dir(game.path.string());
  EXPECT_FALSE(plat::read_file_nofollow("save\\global.dat"));
  ASSERT_TRUE(plat::read_file_nofollow("save\\other.dat"));
  // Writing replaces the link, not what it points at.
  ASSERT_TRUE(plat::write_file_atomic("save\\global.dat", "new", 3));
  EXPECT_FALSE(fs::is_symlink(game.path / "save" / "global.dat"));
  EXPECT_EQ(slurp(game.path / "save" / "other.dat"), "other");
}

TEST(Files, AtomicWriteNeverFollowsALinkAtATemporaryName) {
  TempDir game, outside;
  touch(outside.path / "victim", "victim");
  touch(game.path / "save" / "global.dat", "old");
  // The names a predictable writer would take.
  for (const std::string& n : {"global.dat.tmp" + std::to_string(::getpid()), std::string("global.dat.tmp")})
    fs::create_symlink(outside.path / "victim", game.path / "save" / n);
  plat::set_program_dir(game.path.string());
  ASSERT_TRUE(plat::write_file_atomic("save\\global.dat", "new", 3));
  EXPECT_EQ(slurp(outside.path / "victim"), "victim");
  EXPECT_FALSE(fs::is_symlink(game.path / "save" / "global.dat"));
  EXPECT_EQ(slurp(game.path / "save" / "global.dat"), "new");
  // The write made and took away its own temporary file: only the links are left beside it.
  int n = 0;
  for (auto& e : fs::directory_iterator(game.path / "save")) n += e.is_symlink() ? 0 : 1;
  EXPECT_EQ(n, 1);
}

TEST(Files, StaleTemporariesOfDeadWritersAreRemoved) {
  TempDir game, outside;
  // A process id that no longer runs: a child that has ended.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string d = std::to_string(dead);
  fs::path save = game.path / "save";
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"global.dat.tmp" + d, true},
      {"slot01.dat.tmp" + d + "-0123abcd", true},
      {"system.dat.tmp1", false},  // its writer (init) still runs
      {"global.dat.tmp" + d + "-xyz", false},
      {"notes.tmp", false},
      {"global.dat", false},
      {".tmp" + d, false},
  };
  for (const auto& c : cases) touch(save / c.name);
  touch(outside.path / "victim");
  fs::create_symlink(outside.path / "victim", save / ("link.tmp" + d));
  plat::set_program_dir(game.path.string());
  EXPECT_EQ(plat::remove_stale_temporaries("save"), 2);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(save / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_symlink(save / ("link.tmp" + d)));
  EXPECT_TRUE(fs::exists(outside.path / "victim"));
}
