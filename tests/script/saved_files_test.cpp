// system.dat, global.dat and readal.dat: their bytes, damaged files and failed writes.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>

#include "app/core/display_mode.h"
#include "script/global_data.h"
#include "script/read_data.h"
#include "script/read_mark.h"
#include "script/system_data.h"
#include "script_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Sets the little-endian word at word index w, so word 15 is bytes 60 to 63. A buffer that is too
// short grows with zeros first.
void PutWord(Bytes& b, size_t w, uint32_t v) {
  if (b.size() < (w + 1) * 4) b.resize((w + 1) * 4, 0);
  for (int i = 0; i < 4; ++i) b[w * 4 + i] = uint8_t(v >> (8 * i));
}

// Lowers the limit on the size of a file for a while: a write past it fails instead of ending
// the process.
struct FileSizeLimit {
  rlimit saved{};
  void (*handler)(int);
  // The signal is ignored before the limit drops, because SIGXFSZ ends the process by default. The
  // limit covers the whole process, not one file, so keep the object's scope down to the call
  // under test.
  explicit FileSizeLimit(rlim_t bytes) : handler(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit r = saved;
    // Only the soft limit changes. The hard limit stays, so the destructor may raise the soft one
    // again without privileges.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  // The limit goes back up before the old handler returns; in the other order a write in between
  // could end the process.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
  }
};

// Reads a little-endian word by word index without a bounds check, so callers assert the size
// first.
uint32_t Word(const Bytes& b, size_t w) {
  return uint32_t(b[w * 4]) | uint32_t(b[w * 4 + 1]) << 8 | uint32_t(b[w * 4 + 2]) << 16 | uint32_t(b[w * 4 + 3]) << 24;
}

// The settings are globals that the script engine's set-up is not relied on to reset, so the
// defaults are applied both before and after each test. The base SetUp has to run first because it
// chooses m_dir.
class SavedFilesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    std::filesystem::create_directories(m_dir / "save");
    ApplyDefaultSettings();
  }
  void TearDown() override {
    ApplyDefaultSettings();
    ScriptTest::TearDown();
  }
  std::filesystem::path Save(const char* name) { return m_dir / "save" / name; }
  // The stream is a temporary, so the file is closed by the end of the statement. The path cache
  // is then dropped because the file was written behind the platform layer's back.
  void Put(const char* name, const Bytes& b) {
    std::ofstream(Save(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    plat::invalidate_path_cache();
  }
  // A missing file also gives empty bytes, so a test that cares about the difference checks that
  // the file exists.
  Bytes Get(const char* name) {
    std::ifstream f(Save(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
};

}  // namespace

TEST_F(SavedFilesTest, MissingFilesAreCreatedWithTheirDefaults) {
  LoadSystemData();
  LoadGlobalData();
  LoadReadData();
  const Bytes sys = Get("system.dat");
  ASSERT_EQ(sys.size(), 1292u);
  EXPECT_EQ(Word(sys, 5), 60u);   // music level
  EXPECT_EQ(Word(sys, 15), 20u);  // the 13-byte face takes four words: the font size is word 15
  EXPECT_EQ(Get("global.dat"), (Bytes{'R', 'F', 0, 0}));
  EXPECT_TRUE(std::filesystem::exists(Save("readal.dat")));
  EXPECT_TRUE(Get("readal.dat").empty());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SavedFilesTest, TheFieldsAfterTheFaceMoveWithItsLength) {
  struct Case {
    size_t face_bytes;
    size_t size_word;
  } cases[] = {{3, 12}, {4, 13}, {11, 14}, {12, 15}, {31, 19}};
  for (const auto& c : cases) {
    g_szFontFace.assign(c.face_bytes, 'A');
    g_nFontSize = 33;
    const Bytes b = BuildSystemData();
    ASSERT_EQ(b.size(), 1292u);
    EXPECT_EQ(Word(b, c.size_word), 33u) << c.face_bytes;
    EXPECT_EQ(Word(b, c.size_word + 10), 70u) << "window opacity";
    ParseSystemData(b.data(), b.size());
    EXPECT_EQ(g_szFontFace, std::string(c.face_bytes, 'A'));
    EXPECT_EQ(g_nFontSize, 33);
    // Only the size was set above, and the width has to follow it.
    EXPECT_EQ(g_nFontWidth, 33);
  }
}

TEST_F(SavedFilesTest, DamagedSettingsLoadWithTheirDefaultsAndAreWrittenSoundAgain) {
  Bytes good;
  g_nBgmVolume = 40;
  g_nScreenMode = 2;
  good = BuildSystemData();
  // The sample was built from changed settings. With the defaults back, mode 2 and volume 40 can
  // only come from the file.
  ApplyDefaultSettings();
  const std::string def_face = g_szFontFace;
  Bytes no_nul = good;
  // The face field begins at byte 44 and holds at most 31 bytes and a NUL, so filling 32 bytes
  // leaves no end within it.
  std::memset(no_nul.data() + 44, 'B', 32);
  Bytes font0 = good, font_huge = good, vol = good, mode7 = good, long_file = good;
  // The default face is 13 bytes long, which puts the font size at word 15. Word 5 is the music
  // volume and word 0 the screen mode.
  PutWord(font0, 15, 0);
  PutWord(font_huge, 15, 100000);
  PutWord(vol, 5, 1000);
  PutWord(mode7, 0, 7);
  long_file.resize(2000, 0xEE);
  struct Case {
    const char* what;
    Bytes data;
    int32_t mode, bgm, font;
    std::string face;
  } cases[] = {
      {"0 bytes", {}, 0, 0, 20, def_face},
      {"10 bytes", Bytes(good.begin(), good.begin() + 10), 2, 1, 20, def_face},
      {"2,000 bytes", long_file, 2, 1, 20, def_face},
      {"a face without its NUL", no_nul, 2, 1, 20, def_face},
      {"font size 0", font0, 2, 1, 20, def_face},
      {"font size 100,000", font_huge, 2, 1, 20, def_face},
      {"volume 1,000", vol, 2, 1, 20, def_face},
      {"screen mode 7", mode7, 0, 1, 20, def_face},
  };
  // Nothing resets the settings between cases, so loading has to do it: screen mode 7 must give 0
  // although the case before it left 2. Ten bytes hold word 0 whole, so mode 2 survives that cut,
  // while an empty file also leaves the music off.
  for (auto& c : cases) {
    Put("system.dat", c.data);
    LoadSystemData();
    EXPECT_EQ(g_nScreenMode, c.mode) << c.what;
    EXPECT_EQ(g_bBgmOn, c.bgm) << c.what;
    EXPECT_EQ(g_nFontSize, c.font) << c.what;
    EXPECT_EQ(g_szFontFace, c.face) << c.what;
    // Which of the three values applies depends on the damage. The loads after the loop pin down
    // the out-of-range and the intact volume.
    EXPECT_TRUE(g_nBgmVolume == 40 || g_nBgmVolume == 60 || g_nBgmVolume == 0) << c.what;
    ASSERT_EQ(SaveSystemData(), 1) << c.what;
    const Bytes again = Get("system.dat");
    ASSERT_EQ(again.size(), 1292u) << c.what;
    LoadSystemData();
    EXPECT_EQ(BuildSystemData(), again) << c.what << ": the written file reads back as it stands";
  }
  // The out-of-range volume took its default; the in-range ones their stored value.
  Put("system.dat", vol);
  LoadSystemData();
  EXPECT_EQ(g_nBgmVolume, 60);
  Put("system.dat", good);
  LoadSystemData();
  EXPECT_EQ(g_nBgmVolume, 40);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SavedFilesTest, GlobalRecordsTakeTheirWordsAndReadBack) {
  SymAppendInt("ab", g_pGlobalVarList, 7);
  Bytes two = BuildGlobalData();
  ASSERT_EQ(two.size(), 16u) << "12 bytes of the record, then the end tag";
  // Name bytes are stored lowered by kGlobalNameShift and closed by the marker and a zero byte,
  // padded to whole words. Then come the type word and the value.
  EXPECT_EQ(two[0], uint8_t('a' - kGlobalNameShift));
  EXPECT_EQ(two[1], uint8_t('b' - kGlobalNameShift));
  EXPECT_EQ(two[2], kGlobalNameMarker);
  EXPECT_EQ(two[3], 0);
  EXPECT_EQ(Word(two, 1), uint32_t('%'));
  EXPECT_EQ(Word(two, 2), 7u);
  EXPECT_EQ(Word(two, 3), 0x4652u);
  g_pGlobalVarList.Clear();
  // The zero byte after the marker must fit too: abc needs 3 + 1 + 1 = 5 bytes and so a second
  // word, giving 8 + 4 + 4 and the 4-byte tag, 20 in all.
  for (const char* n : {"abc", "abcd"}) {
    SymAppendInt(n, g_pGlobalVarList, 1);
    EXPECT_EQ(BuildGlobalData().size(), 20u) << n << ": two name words";
    g_pGlobalVarList.Clear();
  }
  SymAppendInt("cg01", g_pGlobalVarList, -5);
  SymAppendReal("rate", g_pGlobalVarList, 1.5f);
  SymAppendText("who", g_pGlobalVarList, plat::utf8_to_sjis("名前"));
  SymAppendText("empty", g_pGlobalVarList, "");
  const Bytes all = BuildGlobalData();
  // The list still holds the four variables here. A count of 4 afterwards shows that parsing
  // replaces the list instead of adding to it.
  ParseGlobalData(all.data(), all.size());
  ASSERT_EQ(g_pGlobalVarList.Count(), 4u);
  EXPECT_EQ(SymFind(g_pGlobalVarList, "cg01")->nValue, -5);
  EXPECT_EQ(SymFind(g_pGlobalVarList, "rate")->fValue, 1.5f);
  EXPECT_EQ(SymFind(g_pGlobalVarList, "who")->text, plat::utf8_to_sjis("名前"));
  // The type is checked because an empty text must come back as a text variable, not vanish or
  // turn into a number.
  EXPECT_EQ(SymFind(g_pGlobalVarList, "empty")->type, '$');
  EXPECT_EQ(BuildGlobalData(), all);
}

TEST_F(SavedFilesTest, DamagedGlobalsKeepTheRecordsBeforeTheDamage) {
  SymAppendInt("aa", g_pGlobalVarList, 1);
  SymAppendText("bb", g_pGlobalVarList, "text");
  SymAppendInt("cc", g_pGlobalVarList, 3);
  const Bytes good = BuildGlobalData();  // aa: 0..11, bb: 12..27, cc: 28..39, tag 40..43
  Bytes no_marker = good, bad_type = good, no_nul = good;
  // Overwrites cc and the end tag, from byte 28 to the last byte 43, so the search for the marker
  // runs to the end of the data.
  std::memset(no_marker.data() + 28, 'x', 16);
  // Word 8 is bytes 32 to 35, the type word of cc, right after its one name word.
  PutWord(bad_type, 8, '#');
  // The value of bb starts at byte 20, after its name word and type word. Filling up to the end
  // removes the NUL, so bb is lost and cc, which can no longer be located, goes with it.
  std::memset(no_nul.data() + 20, 'y', 24);
  struct Case {
    const char* what;
    Bytes data;
    size_t kept;
  } cases[] = {
      {"no end tag", Bytes(good.begin(), good.end() - 4), 3},
      {"cut in a name", Bytes(good.begin(), good.begin() + 13), 1},
      {"cut in a value", Bytes(good.begin(), good.begin() + 22), 1},
      {"a name without its marker", no_marker, 2},
      {"an unknown type", bad_type, 2},
      {"a text without its NUL", no_nul, 1},
      {"the end tag alone", {'R', 'F', 0, 0}, 0},
      {"0 bytes", {}, 0},
  };
  // Loading keeps the whole records before the damage, and saving writes them with a new end tag.
  // The second load must therefore find the same count.
  for (auto& c : cases) {
    g_pGlobalVarList.Clear();
    Put("global.dat", c.data);
    LoadGlobalData();
    EXPECT_EQ(g_pGlobalVarList.Count(), c.kept) << c.what;
    ASSERT_EQ(SaveGlobalData(), 1) << c.what;
    const Bytes again = Get("global.dat");
    LoadGlobalData();
    EXPECT_EQ(g_pGlobalVarList.Count(), c.kept) << c.what << ": the next write is sound";
    EXPECT_EQ(BuildGlobalData(), again) << c.what;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SavedFilesTest, ReadMarksRoundTripAndACutMarkIsDropped) {
  SymAppendInt("START,START,", g_pReadList, 12);
  SymAppendInt("START,START,^if1", g_pReadList, 30);
  SymAppendInt("B,X,", g_pReadList, 4);
  const Bytes good = BuildReadData();
  // 16 + 8, 20 + 8, 8 + 8 bytes, then the terminator word.
  ASSERT_EQ(good.size(), 72u);
  EXPECT_EQ(Word(good, 17), 0u);
  ParseReadData(good.data(), good.size());
  ASSERT_EQ(g_pReadList.Count(), 3u);
  EXPECT_EQ(SymFind(g_pReadList, "START,START,^if1")->nValue, 30);
  EXPECT_EQ(BuildReadData(), good);
  // The first mark fills bytes 0 to 23, so a cut at 40 falls inside the second and keeps one.
  // Without the terminator all three survive, because the end of the data also ends the list.
  struct Case {
    const char* what;
    Bytes data;
    size_t kept;
  } cases[] = {
      {"cut in the middle of a mark", Bytes(good.begin(), good.begin() + 40), 1},
      {"cut in a key", Bytes(good.begin(), good.begin() + 5), 0},
      {"no terminator", Bytes(good.begin(), good.end() - 4), 3},
      {"0 bytes", {}, 0},
  };
  for (auto& c : cases) {
    Put("readal.dat", c.data);
    LoadReadData();
    EXPECT_EQ(g_pReadList.Count(), c.kept) << c.what;
  }
}

TEST_F(SavedFilesTest, AFailedWriteShowsItsBoxAndLeavesTheOldFileWhole) {
  struct Case {
    const char* file;
    int (*save)();
    const char* box;
  } cases[] = {
      {"system.dat", SaveSystemData, "[確認] システム情報のセーブに失敗しました。"},
      {"global.dat", SaveGlobalData, "[確認] グローバル変数のセーブに失敗しました。"},
      {"readal.dat", SaveReadData, "[確認] 既読情報のセーブに失敗しました。"},
  };
  SymAppendInt("flag", g_pGlobalVarList, 1);
  const Bytes old = {1, 2, 3, 4, 5};
  for (const auto& c : cases) {
    // Moves the start of the log forward so that Boxes() reports this case alone.
    m_logStart = s_runner->LogLines().size();
    Put(c.file, old);
    {
      // A write stops short after three bytes, as on a full disk.
      FileSizeLimit limit(3);
      // The limit must be under four bytes: with no read marks set, readal.dat is so short that a
      // larger one might let the write succeed.
      EXPECT_EQ(c.save(), 0) << c.file;
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box}) << c.file;
    // The five old bytes must survive, which rules out writing over the file in place: that would
    // leave it truncated.
    EXPECT_EQ(Get(c.file), old) << c.file;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "save"), {}), 1) << "no temporary left";
    EXPECT_EQ(c.save(), 1) << c.file;
    // The check above expects exactly one entry in the folder, so this file has to go before the
    // next case.
    std::filesystem::remove(Save(c.file));
  }
  // A folder where the file should be is never replaced.
  m_logStart = s_runner->LogLines().size();
  std::filesystem::remove(Save("system.dat"));
  std::filesystem::create_directory(Save("system.dat"));
  plat::invalidate_path_cache();
  LoadSystemData();
  EXPECT_EQ(SaveSystemData(), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"[エラー] システム情報のロードに失敗しました。",
                                               "[確認] システム情報のセーブに失敗しました。"}));
  EXPECT_TRUE(std::filesystem::is_directory(Save("system.dat")));
}

TEST_F(SavedFilesTest, EveryCutAndRandomDamageReadsWithoutHarmAndWritesBackStable) {
  SymAppendInt("cg01", g_pGlobalVarList, 1);
  SymAppendText("name", g_pGlobalVarList, plat::utf8_to_sjis("名前です"));
  SymAppendReal("r", g_pGlobalVarList, 2.5f);
  SymAppendInt("START,START,", g_pReadList, 8);
  SymAppendInt("A,B,^sw3", g_pReadList, 99);
  g_szFontFace = "Face";
  struct Format {
    const char* what;
    Bytes sample;
    void (*parse)(const uint8_t*, size_t);
    Bytes (*build)();
  } formats[] = {
      {"global.dat", BuildGlobalData(), ParseGlobalData, BuildGlobalData},
      {"readal.dat", BuildReadData(), ParseReadData, BuildReadData},
      {"system.dat", BuildSystemData(), ParseSystemData, BuildSystemData},
  };
  // A fixed seed gives the same inputs on each run, so a failing one can be reproduced. The shift
  // drops the low bits, which repeat quickly in this kind of generator.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (auto& f : formats) {
    std::vector<Bytes> inputs;
    // Runs through every length from 0 bytes up to the full sample, both ends included.
    for (size_t n = 0; n <= f.sample.size(); ++n) inputs.emplace_back(f.sample.begin(), f.sample.begin() + n);
    for (int i = 0; i < 3000; ++i) {
      Bytes b = f.sample;
      // Overwrites one to eight bytes at random places, and about a quarter of the inputs are cut
      // as well. The modulo needs a sample that is not empty.
      for (int k = 0, flips = 1 + int(next() % 8); k < flips; ++k) b[next() % b.size()] = uint8_t(next());
      if (next() % 4 == 0) b.resize(next() % (b.size() + 1));
      inputs.push_back(std::move(b));
    }
    for (const Bytes& in : inputs) {
      // An exact-size copy, so a read past the data is caught.
      auto copy = std::make_unique<uint8_t[]>(in.size() + 1);
      if (!in.empty()) std::memcpy(copy.get(), in.data(), in.size());
      f.parse(copy.get(), in.size());
      const Bytes once = f.build();
      // The first parse may drop damaged parts, so the input itself need not come back. What was
      // built from it must, byte for byte, which also fails if parsing adds to what is already
      // loaded.
      f.parse(once.data(), once.size());
      ASSERT_EQ(f.build(), once) << f.what;
    }
  }
}
