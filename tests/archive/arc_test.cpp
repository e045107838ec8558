/*
 * Builds small VKP archives in memory, alters a few of their bytes where a case needs it, writes
 * them to a per-test directory and checks what CArc makes of them. Generated members hold text
 * derived from their names, so content read back shows which entry was served. The cases cover
 * index parsing, the order of the lookup passes, closing and reopening, refused archives and
 * member streams. Lookups move the last hit inside CArc, so the order of calls within a test is
 * part of what it checks.
 */
#include "archive/arc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "archive/bytes.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

// Call it from inside a running test, since current_test_info() is null elsewhere. The process id
// and test name keep parallel runs apart, and remove_all clears what an earlier process with the
// same id left.
fs::path temp_dir() {
  fs::path d = fs::temp_directory_path() / ("qor_arc_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Stores v in little-endian order: 120 at offset 8 puts 78 00 00 00 hex in bytes 8 to 11. There is
// no bounds check, so at + 4 must not exceed b.size().
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A name's place in the list is its entry index, which the Find expectations rely on.
std::vector<uint8_t> archive(const std::vector<std::string>& names) {
  std::vector<VkpMember> m;
  for (const auto& n : names) m.push_back({n, bytes("data of " + n)});
  std::vector<uint8_t> out;
  std::string why;
  EXPECT_TRUE(WriteVkp(m, &out, &why)) << why;
  return out;
}

// Replaces an existing file. The stream is flushed and closed on return, before the caller passes
// the returned path to Open.
std::string write(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return p.string();
}

// ReadMember takes no buffer length, so the size must be asked first. The two marker strings tell
// a name that was not found from one whose data could not be read in full.
std::string member(CArc& arc, const char* name) {
  int32_t n = arc.GetSize(name);
  if (n < 0) return "<none>";
  std::string s(size_t(n), '\0');
  if (arc.ReadMember(name, s.data()) != n) return "<unreadable>";
  return s;
}

}  // namespace

// Whole 40-byte entries count and a remainder is dropped: 100 / 40 gives 2 and 39 / 40 gives 0.
// The third entry, c.abm, is therefore found only at 120.
TEST(Arc, EntryCountIsIndexSizeOverForty) {
  fs::path d = temp_dir();
  struct Case {
    uint32_t index_size;
    int32_t count;
  } cases[] = {{120, 3}, {100, 2}, {0, 0}, {39, 0}};
  for (const auto& c : cases) {
    auto b = archive({"a.abm", "b.abm", "c.abm"});
    put32(b, 8, c.index_size);
    CArc arc;
    ASSERT_EQ(arc.Open(write(d / "x.vkp", b).c_str(), 0), 1) << c.index_size;
    EXPECT_EQ(arc.Count(), c.count) << c.index_size;
    EXPECT_EQ(arc.Find("c.abm") >= 0, c.count == 3) << c.index_size;
  }
}

TEST(Arc, LookupPassesRunInTheirOrder) {
  fs::path d = temp_dir();
  // The fourth name is Shift-JIS: its trail byte 0x61 folds like an ASCII letter, as _stricmp does.
  std::string path =
      write(d / "x.vkp", archive({"bg01.abm", "Bg01.ABM", "ev01.abm", "\x83\x61.abm", "zz.abm", "AZ", "[x", "`y"}));
  struct Case {
    const char* name;
    int32_t want;
  } cases[] = {
      {"BG01.ABM", 0},  // both first bytes one case step apart: pass 1 matches entry 0
      {"Bg01.abm", 1},  // entry 1 passes the pre-check, so pass 1 prefers it over entry 0
      {"bG01.abm", 0},  // no entry passes the pre-check: pass 4 from entry 0 finds entry 0
      {"EV01.ABM", 2},
      {"ev01.abm", 2},
      {"ev02.abm", -1},
      {"", -1},
      {"\x83\x61.abm", 3},
      {"\x83\x41.abm", 3},  // another character, equal under the byte-wise case fold
      // Z and z are one letter; '[' and '{', '@' and '`' are one case step apart too, but no letters.
      {"ZZ.ABM", 4}, {"Zz.abm", 4}, {"az", 5}, {"aZ", 5}, {"[x", 6}, {"{x", -1}, {"`y", 7}, {"@y", -1},
  };
  for (const auto& c : cases) {
    // A new CArc per case starts without a last hit. A shared one would let an earlier case move
    // the starting entry and change which spelling of bg01.abm wins.
    CArc arc;
    ASSERT_EQ(arc.Open(path.c_str(), 0), 1);
    EXPECT_EQ(arc.Find(c.name), c.want) << c.name;
  }
}

TEST(Arc, LookupStartsAtTheLastHitAndAfterAMissAtZero) {
  fs::path d = temp_dir();
  CArc arc;
  ASSERT_EQ(arc.Open(write(d / "x.vkp", archive({"k1", "m", "k1", "n"})).c_str(), 0), 1);
  EXPECT_EQ(arc.Find("k1"), 0);
  EXPECT_EQ(arc.Find("m"), 1);
  EXPECT_EQ(arc.Find("k1"), 2);  // from the last hit
  // The starting entry is itself a candidate, so repeating the name stays on entry 2.
  EXPECT_EQ(arc.Find("k1"), 2);
  EXPECT_EQ(arc.GetSize("zz"), -1);
  EXPECT_EQ(arc.LastHit(), 0xFFFFFFFFu);
  EXPECT_EQ(arc.Find("k1"), 0);  // after a miss: from entry 0
  // Pass 3 also starts at the last hit: "K1" fails the pre-check against "k1" everywhere.
  EXPECT_EQ(arc.Find("m"), 1);
  EXPECT_EQ(arc.Find("K1"), 2);
}

TEST(Arc, NamesAreComparedWithinTheirField) {
  fs::path d = temp_dir();
  auto b = archive({"a"});
  // The first index entry begins at byte 273: 32 bytes of name, then the offset at 32 and the size
  // at 36, so this fill leaves both numbers intact.
  std::memset(b.data() + 273, 'Q', 32);  // no NUL in the name field
  CArc arc;
  ASSERT_EQ(arc.Open(write(d / "x.vkp", b).c_str(), 0), 1);
  EXPECT_EQ(arc.Find(std::string(32, 'q').c_str()), 0);
  EXPECT_EQ(arc.Find(std::string(33, 'q').c_str()), -1);
}

TEST(Arc, ClosedArchiveFailsAndReopenKeepsTheIndex) {
  fs::path d = temp_dir();
  std::string path = write(d / "x.vkp", archive({"one.txt", "two.txt"}));
  CArc arc;
  EXPECT_EQ(arc.Find("one.txt"), -1);
  EXPECT_EQ(arc.Reopen(), 0);  // no stored path yet
  ASSERT_EQ(arc.Open(path.c_str(), 0), 1);
  EXPECT_EQ(member(arc, "two.txt"), "data of two.txt");
  EXPECT_EQ(arc.Close(), 1);
  char buf[8];
  EXPECT_EQ(arc.Find("one.txt"), -1);
  EXPECT_EQ(arc.GetSize("one.txt"), -1);
  EXPECT_EQ(arc.ReadMember("one.txt", buf), -1);
  EXPECT_EQ(arc.SeekMember("one.txt"), nullptr);
  EXPECT_EQ(arc.Read(buf, 1), -1);
  EXPECT_EQ(arc.Count(), 2);  // the index stays
  // Same sizes, other names: a reopened archive keeps the index it read first.
  write(path, archive({"eno.txt", "owt.txt"}));
  // Entry 0 of the new file is eno.txt, yet one.txt is still found there, because names come from
  // the index in memory.
  ASSERT_EQ(arc.Reopen(), 1);
  EXPECT_EQ(arc.Find("one.txt"), 0);
  EXPECT_EQ(arc.Find("eno.txt"), -1);
  fs::remove(path);
  EXPECT_EQ(arc.Reopen(), 0);
  // A failed reopen leaves the archive closed, so the retained index does not answer.
  EXPECT_EQ(arc.Find("one.txt"), -1);
}

TEST(Arc, OpenFindsTheFileWithoutRegardToCase) {
  fs::path d = temp_dir();
  write(d / "grp.vkp", archive({"a"}));
  CArc arc;
  EXPECT_EQ(arc.Open((d / "GRP.VKP").string().c_str(), 0), 1);
  // Uses the object that has just opened grp.vkp, so the failure must also end that open state.
  EXPECT_EQ(arc.Open((d / "none.vkp").string().c_str(), 0), 0);
  EXPECT_FALSE(arc.IsOpen());
}

TEST(Arc, DamagedArchivesFailCleanly) {
  fs::path d = temp_dir();
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool opens;
  } cases[] = {
      {"truncated header", [](std::vector<uint8_t>& b) { b.resize(100); }, false},
      {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, false},
      {"index past the end", [](std::vector<uint8_t>& b) { put32(b, 8, uint32_t(b.size())); }, false},
      {"index size near 4 GiB", [](std::vector<uint8_t>& b) { put32(b, 8, 0xFFFFFFF0u); }, false},
      {"member past the end", [](std::vector<uint8_t>& b) { put32(b, 273 + 36, 100000); }, true},
      {"member offset past the end", [](std::vector<uint8_t>& b) { put32(b, 273 + 32, 0x7FFFFFF0u); }, true},
      {"base offset past the end", [](std::vector<uint8_t>& b) { put32(b, 4, 0x7FFFFFFFu); }, true},
      {"offset sum wraps", [](std::vector<uint8_t>& b) { put32(b, 4, 0xFFFFFFFFu); put32(b, 273 + 32, 0xFFFFFFFFu); }, true},
  };
  // A header or index that does not fit the file stops Open. Bad member ranges get past Open and
  // show when the member is requested.
  for (const auto& c : cases) {
    auto b = archive({"m.txt"});
    c.damage(b);
    CArc arc;
    ASSERT_EQ(arc.Open(write(d / "x.vkp", b).c_str(), 0), c.opens ? 1 : 0) << c.what;
    if (!c.opens) {
      EXPECT_EQ(arc.Find("m.txt"), -1) << c.what;
      continue;
    }
    // Larger than the biggest size a case claims, 100000, as ReadMember cannot be told the
    // buffer's length.
    std::vector<uint8_t> buf(200000);
    EXPECT_EQ(arc.ReadMember("m.txt", buf.data()), -1) << c.what;
    EXPECT_EQ(arc.SeekMember("m.txt"), nullptr) << c.what;
  }
}

TEST(Arc, MemberStreamsKeepTheirOwnPosition) {
  fs::path d = temp_dir();
  CArc arc;
  ASSERT_EQ(arc.Open(write(d / "x.vkp", archive({"a.ogg", "b.ogg"})).c_str(), 0), 1);
  auto s = arc.SeekMember("b.ogg");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(member(arc, "a.ogg"), "data of a.ogg");  // moves the archive's own position
  char buf[32] = {};
  EXPECT_EQ(s->Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "data");
  // The member has 13 bytes; 5 back from the end (origin 2) is byte 8, just after "data of ",
  // which leaves b.ogg.
  EXPECT_EQ(s->Seek(-5, 2), 0);
  EXPECT_EQ(s->Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "b.ogg");
  EXPECT_EQ(s->Read(buf, sizeof buf), 0);
  // Bytes 14 and -1 lie outside the member, so both seeks are refused, even though the archive
  // file has bytes before it.
  EXPECT_EQ(s->Seek(1, 2), -1);
  EXPECT_EQ(s->Seek(-1, 0), -1);
  arc.Close();  // a stream handed out stays readable
  EXPECT_EQ(s->Seek(0, 0), 0);
  EXPECT_EQ(s->Read(buf, 4), 4);
}
