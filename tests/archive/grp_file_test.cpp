/*
 * Checks the order in which LoadGrpFile tries its sources: a loose file in the Grp folder, a
 * member of the archive, then the packed .cmp member. The fixture builds all three in a temporary
 * directory and publishes them through two process-wide settings, the program directory and
 * g_pArcGrp, which it resets afterwards. PackedName, which forms the .cmp name, is tested on plain
 * strings without the fixture.
 */
#include "archive/grp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "archive/arc.h"
#include "platform/files.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Creates the parent first, since the Grp folder does not exist until the first loose file is
// written.
void write(const fs::path& p, const std::vector<uint8_t>& b) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class GrpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qor_grp_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    plat::set_program_dir(dir_.string());
    // ev02 is stored in both forms so that the order between them shows. bad.cmp claims 9 bytes,
    // but its tree is eight 1 bits, which open inner nodes until the input ends without a leaf.
    std::vector<VkpMember> m = {
        {"bg01.abm", bytes("member bg01")},
        {"ev01.cmp", HuffmanEncode(bytes("packed ev01"))},
        {"ev02.abm", bytes("member ev02")},
        {"ev02.cmp", HuffmanEncode(bytes("packed ev02"))},
        {"bad.cmp", {9, 0, 0, 0, 0xFF}},
        {"noext.cmp", HuffmanEncode(bytes("packed noext"))},
        {"empty.abm", {}},
    };
    std::vector<uint8_t> b;
    std::string why;
    ASSERT_TRUE(WriteVkp(m, &b, &why));
    write(dir_ / "GRP.VKP", b);
    ASSERT_EQ(arc_.Open((dir_ / "GRP.VKP").string().c_str(), 0), 1);
    write(dir_ / "Grp" / "BG01.abm", bytes("loose bg01"));
    write(dir_ / "Grp" / "ev03.bmp", bytes("loose ev03"));
    write(dir_ / "Grp" / "hollow.abm", {});
    // This file really exists one level above Grp, so the "..\\" case cannot pass merely because
    // nothing is there.
    write(dir_ / "secret.abm", bytes("outside grp"));
    g_pArcGrp = &arc_;
  }
  void TearDown() override {
    // arc_ is destroyed with the fixture after TearDown, so the global pointer must be cleared
    // before then.
    g_pArcGrp = nullptr;
    plat::set_program_dir(".");
    fs::remove_all(dir_);
  }
  fs::path dir_;
  CArc arc_;
};

}  // namespace

TEST_F(GrpFile, LooseFileThenMemberThenPackedMember) {
  struct Case {
    const char* name;
    const char* want;  // nullptr: absent
  } cases[] = {
      {"bg01.abm", "loose bg01"},    // loose first, its name matched without regard to case
      {"ev02.abm", "member ev02"},   // the member before its packed form
      {"ev01.abm", "packed ev01"},   // no loose file and no member: the .cmp member
      {"EV01.ABM", "packed ev01"},
      {"ev03.bmp", "loose ev03"},
      {"noext", "packed noext"},     // no extension: ".cmp" is appended
      {"empty.abm", ""},             // an empty member is a file of no bytes
      {"hollow.abm", nullptr},       // an empty loose file is unreadable
      {"bad.abm", nullptr},          // a damaged packed member
      {"ev04.abm", nullptr},
      {"..\\secret.abm", nullptr},   // names that leave the folder are refused
      {"/etc/passwd", nullptr},
      {"C:\\x.abm", nullptr},
  };
  for (const auto& c : cases) {
    auto got = LoadGrpFile(c.name);
    if (!c.want) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    // Presence is checked apart from content, because empty.abm must yield a value of zero bytes
    // while hollow.abm must yield none.
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(std::string(got->begin(), got->end()), c.want) << c.name;
  }
}

TEST_F(GrpFile, WithoutAnArchiveOnlyLooseFilesServe) {
  // arc_ stays open; clearing the pointer alone takes its members out of the search, so ev02.abm,
  // which has no loose copy, is gone.
  g_pArcGrp = nullptr;
  EXPECT_TRUE(LoadGrpFile("bg01.abm").has_value());
  EXPECT_FALSE(LoadGrpFile("ev02.abm").has_value());
}

// Only the last extension is replaced, and a dot before a backslash belongs to the folder:
// dir.x\\name gains .cmp at its end instead of being cut at dir.
TEST(PackedName, ReplacesTheExtensionOfTheNamePart) {
  EXPECT_EQ(PackedName("ev01.abm"), "ev01.cmp");
  EXPECT_EQ(PackedName("a.b.bmp"), "a.b.cmp");
  EXPECT_EQ(PackedName("dir.x\\name"), "dir.x\\name.cmp");
  EXPECT_EQ(PackedName("name"), "name.cmp");
}
