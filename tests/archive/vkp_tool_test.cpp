/*
 * Runs the vkp command line tool as a separate process and checks its archives, its Huffman
 * containers and its failures through the exit status, the captured output and the files left
 * behind. The fixture gives each test a scratch folder: inputs are written there, the tool runs
 * with it as the current directory, and the results are read back and compared with the bytes that
 * went in. The last test also opens the archives with CArc, so that what the tool writes is held
 * to what the program's own reader accepts.
 */
#include <gtest/gtest.h>

#include <random>

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "tests/archive/run_tool.h"

namespace fs = std::filesystem;

namespace {

class VkpTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run in parallel processes out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("qor_vkp_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of a run that never reached TearDown would otherwise show up in files().
    fs::remove_all(dir_);
    // put() creates no folders, so "in" has to exist before a test writes "in/bg01.abm".
    fs::create_directories(dir_ / "in");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void put(const std::string& name, const std::string& data) {
    std::ofstream f(dir_ / name, std::ios::binary);
    f << data;
  }
  std::string random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    // About six bytes in seven are 'a', 'b' or 'c' and the rest can have any value: uneven enough
    // for Huffman coding to shorten, yet still binary data. The fixed seed gives the same bytes on
    // each run.
    for (auto& c : s) c = char(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);
    return s;
  }
  // Every file the tools leave in the folder, to see that a failure wrote nothing.
  std::vector<std::string> files() {
    std::vector<std::string> v;
    for (auto& e : fs::recursive_directory_iterator(dir_)) v.push_back(e.path().string());
    // Directory iteration has no set order; sorted, two listings can be compared with ==. Folders
    // are listed too, and only paths are compared, not contents.
    std::sort(v.begin(), v.end());
    return v;
  }
  fs::path dir_;
};

}  // namespace

TEST_F(VkpTool, PackListExtractUnpackKeepEveryByte) {
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"bg01.abm", random_bytes(70000, 1)}, {"empty.txt", ""}, {"one.bin", "x"}, {"START.SCR", random_bytes(999, 2)}};
  std::vector<std::string> args = {"pack", "out.vkp"};
  for (const auto& [n, d] : inputs) {
    put("in/" + n, d);
    args.push_back("in/" + n);
  }
  ASSERT_EQ(run_tool("vkp", args, dir_).status, 0);
  ToolRun list = run_tool("vkp", {"list", "out.vkp"}, dir_);
  ASSERT_EQ(list.status, 0) << list.err;
  // Member data starts after 273 bytes plus a 40-byte record per member. With these four the first
  // member lies at 433, the empty one and one.bin both at 70433, and START.SCR at 70434.
  uint64_t offset = 273 + 40 * inputs.size();
  std::string want;
  for (const auto& [n, d] : inputs) {
    // The inputs were given as "in/..." paths, but the listing must show the bare file names.
    want += n + "\t" + std::to_string(d.size()) + "\t" + std::to_string(offset) + "\n";
    offset += d.size();
  }
  EXPECT_EQ(list.out, want);
  for (const auto& [n, d] : inputs) {
    ASSERT_EQ(run_tool("vkp", {"extract", "out.vkp", n, "x.out"}, dir_).status, 0) << n;
    EXPECT_EQ(slurp(dir_ / "x.out"), d) << n;
  }
  // With no output name given, the file is written under the name as typed. The member is stored
  // as bg01.abm, so the lookup has to ignore case as well.
  ASSERT_EQ(run_tool("vkp", {"extract", "out.vkp", "BG01.ABM"}, dir_).status, 0);
  EXPECT_EQ(slurp(dir_ / "BG01.ABM"), inputs[0].second);
  // The folder "un" does not exist yet; unpack has to create it.
  ASSERT_EQ(run_tool("vkp", {"unpack", "out.vkp", "un"}, dir_).status, 0);
  for (const auto& [n, d] : inputs) EXPECT_EQ(slurp(dir_ / "un" / n), d) << n;
}

TEST_F(VkpTool, HuffmanPackAndContainerRoundTrip) {
  // The edge cases for a Huffman code: no symbol at all, a single byte, one symbol repeated 5000
  // times, and a long mix of many values.
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"empty", ""}, {"one", "Q"}, {"same", std::string(5000, 'z')}, {"text", random_bytes(200000, 3)}};
  for (const auto& [n, d] : inputs) {
    put(n, d);
    ASSERT_EQ(run_tool("vkp", {"huff-encode", n, n + ".cmp"}, dir_).status, 0) << n;
    ToolRun r = run_tool("vkp", {"huff-decode", n + ".cmp", n + ".dec"}, dir_);
    ASSERT_EQ(r.status, 0) << n << r.err;
    EXPECT_EQ(slurp(dir_ / (n + ".dec")), d) << n;
  }
  put("ev01.abm", random_bytes(3000, 4));
  // Packed members change their extension: ev01.abm is listed as ev01.cmp, and "text", which has
  // none, becomes text.cmp.
  ASSERT_EQ(run_tool("vkp", {"pack", "--huffman", "h.vkp", "ev01.abm", "text"}, dir_).status, 0);
  ToolRun list = run_tool("vkp", {"list", "h.vkp"}, dir_);
  EXPECT_EQ(list.out.substr(0, 9), "ev01.cmp\t");
  EXPECT_NE(list.out.find("\ntext.cmp\t"), std::string::npos);
  // extract hands the member out still packed, so it takes huff-decode to get the original bytes
  // back.
  ASSERT_EQ(run_tool("vkp", {"extract", "h.vkp", "ev01.cmp", "e.cmp"}, dir_).status, 0);
  ASSERT_EQ(run_tool("vkp", {"huff-decode", "e.cmp", "e.abm"}, dir_).status, 0);
  EXPECT_EQ(slurp(dir_ / "e.abm"), slurp(dir_ / "ev01.abm"));
}

TEST_F(VkpTool, BadInputGivesOneLineAndNoOutput) {
  put("a.txt", "hello");
  ASSERT_EQ(run_tool("vkp", {"pack", "good.vkp", "a.txt"}, dir_).status, 0);
  std::string good = slurp(dir_ / "good.vkp");
  // Overwrites four bytes in a copy of the good archive, lowest byte first: 4000 (0x0FA0) goes in
  // as A0 0F 00 00. The length stays the same, so only the value itself can give the damage away.
  auto damaged = [&](const std::string& name, size_t at, uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
    put(name, b);
  };
  // Cut at 200 bytes, the archive ends before the first member record at 273.
  put("short.vkp", good.substr(0, 200));
  damaged("index.vkp", 8, 4000);
  // The last four bytes of the first member's 40-byte record.
  damaged("member.vkp", 273 + 36, 4000);
  damaged("base.vkp", 4, 0x7FFFFFFF);
  // The explicit length keeps the zero bytes; built from the literal alone, the string would end
  // at the first one.
  put("packed.cmp", std::string("\x10\0\0\0\x80", 5));
  put("huge.cmp", std::string("\xFF\xFF\xFF\xFF\x00", 5));
  put("tiny.cmp", "ab");
  // The name is 34 characters long.
  put("long_name_that_does_not_fit_32.txt", "x");
  // An empty file skips the check for a name in the message. That is the case of a.txt with A.TXT:
  // both files exist, and pack must refuse them because their names differ only in case.
  struct Case {
    std::vector<std::string> args;
    std::string file;  // named in the message
  } cases[] = {
      {{"list", "short.vkp"}, "short.vkp"},
      {{"list", "index.vkp"}, "index.vkp"},
      {{"list", "member.vkp"}, "member.vkp"},
      {{"list", "base.vkp"}, "base.vkp"},
      {{"list", "missing.vkp"}, "missing.vkp"},
      {{"extract", "member.vkp", "a.txt", "o.txt"}, "member.vkp"},
      {{"extract", "good.vkp", "b.txt", "o.txt"}, "good.vkp"},
      {{"unpack", "base.vkp", "o"}, "base.vkp"},
      {{"huff-decode", "packed.cmp", "o.bin"}, "packed.cmp"},
      {{"huff-decode", "huge.cmp", "o.bin"}, "huge.cmp"},
      {{"huff-decode", "tiny.cmp", "o.bin"}, "tiny.cmp"},
      {{"huff-encode", "nothing", "o.bin"}, "nothing"},
      {{"pack", "o.vkp", "a.txt", "missing.txt"}, "missing.txt"},
      {{"pack", "o.vkp", "a.txt", "A.TXT"}, ""},
      {{"pack", "o.vkp", "long_name_that_does_not_fit_32.txt"}, "o.vkp"},
  };
  put("A.TXT", "other");
  // Taken after the last put(), or the inputs themselves would count as changes. run_tool deletes
  // its own capture files before it returns, so they do not appear here.
  const auto before = files();
  for (const auto& c : cases) {
    ToolRun r = run_tool("vkp", c.args, dir_);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(count_lines(r.err), 1) << r.err;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(r.err.rfind("vkp: ", 0), 0u) << r.err;
    if (!c.file.empty()) {
      EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    }
    EXPECT_TRUE(r.out.empty()) << r.out;
    // A pack that fails on its second input must leave no o.vkp, and a failed unpack no folder
    // "o".
    EXPECT_EQ(files(), before) << c.args[0] << " " << c.args[1];
  }
  EXPECT_EQ(run_tool("vkp", {"frobnicate"}, dir_).status, 2);  // a usage error
}

// Unpacking an archive and packing it again gives an archive the engine reads the same: packed
// members (the graphics' ".cmp", the scripts' ".SCR") are not packed a second time, and the
// galleries' lists stay as they are.
TEST_F(VkpTool, UnpackThenPackWithHuffmanKeepsWhatTheEngineReads) {
  ToolRun demo = run_tool("mkdemo", {std::string(QOR_SOURCE_DIR) + "/demo", (dir_ / "demo").string()}, dir_);
  ASSERT_EQ(demo.status, 0) << demo.err;
  for (const char* archive : {"GRP.VKP", "SCR.VKP"}) {
    const fs::path orig_path = dir_ / "demo" / archive, trip_path = dir_ / (std::string("trip_") + archive);
    const fs::path un = dir_ / (std::string("un_") + archive);
    ASSERT_EQ(run_tool("vkp", {"unpack", orig_path.string(), un.string()}, dir_).status, 0) << archive;
    std::vector<std::string> args = {"pack", "--huffman", trip_path.string()};
    // The folder may list the files in another order than the archive had, so the members are
    // matched by name below, not by position.
    for (const auto& e : fs::directory_iterator(un)) args.push_back(e.path().string());
    ToolRun pack = run_tool("vkp", args, dir_);
    ASSERT_EQ(pack.status, 0) << archive << ": " << pack.err;

    CArc orig, trip;
    ASSERT_TRUE(orig.Open(orig_path.c_str(), 0));
    ASSERT_TRUE(trip.Open(trip_path.c_str(), 0));
    ASSERT_GT(orig.Count(), 0) << archive;
    int packed = 0;
    for (int32_t i = 0; i < orig.Count(); ++i) {
      const std::string member(orig.Entry(i).name);
      // The length test comes first because size() - 4 would wrap around for a shorter name and
      // make substr throw.
      const bool is_packed = member.size() > 4 && (member.substr(member.size() - 4) == ".cmp" ||
                                                   member.substr(member.size() - 4) == ".SCR");
      if (std::string(archive) == "SCR.VKP" && member.size() > 4 && member.substr(member.size() - 4) == ".dat") {
        // A gallery's list is read by its name as it is stored.
        EXPECT_EQ(ReadWholeMember(&orig, member), ReadWholeMember(&trip, member)) << member;
      } else if (std::string(archive) == "SCR.VKP") {
        // A script is read by its member name and unpacked.
        ASSERT_TRUE(is_packed) << member;
        auto a = ReadWholeMember(&orig, member), b = ReadWholeMember(&trip, member);
        ASSERT_TRUE(b.has_value()) << member << " is gone";
        // The unpacked contents are compared, since two containers can hold the same script in
        // different packed bytes.
        EXPECT_EQ(UnpackContainer(*a), UnpackContainer(*b)) << member;
      } else {
        // A picture is asked for by its own name; a packed one is found as its ".cmp".
        std::string asked = member;
        if (is_packed) {
          asked = member.substr(0, member.size() - 4) + ".pic";
          // Shows that the archive has no member of the asked name: for "x.cmp" the request is
          // "x.pic", and it can only succeed by way of the packed member.
          ASSERT_LT(orig.Find(asked.c_str()), 0) << asked;
        }
        // A picture stored unpacked in the original may be a ".cmp" after the second packing, so
        // both archives get the same request and must return the same bytes.
        auto a = LoadGrpFileFrom(&orig, asked), b = LoadGrpFileFrom(&trip, asked);
        ASSERT_TRUE(a.has_value()) << asked;
        ASSERT_TRUE(b.has_value()) << asked << " cannot be read from the packed-again archive";
        EXPECT_EQ(*a, *b) << asked;
      }
      packed += is_packed;
    }
    EXPECT_GT(packed, 0) << archive << " holds no packed member: the round trip shows nothing";
  }
}
