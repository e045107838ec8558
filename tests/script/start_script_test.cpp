// The program run from the script START of a game folder: commands, waits, captions, the close
// path and the saved files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../app/app_fixture.h"
#include "app/app_init.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"

using qor_test::GameDir;
using qor_test::LogOf;

namespace {

// Converts to Shift-JIS before expanding line ends. That is sound byte by byte, because the second
// byte of a Shift-JIS character is never a line feed.
std::string Script(const std::string& utf8) {
  std::string crlf;
  for (char c : plat::utf8_to_sjis(utf8)) {
    if (c == '\n') crlf += "\r\n";
    else crlf += c;
  }
  return crlf;
}

// A missing file reads as empty, so the size is asserted before Word, which checks no bounds, is
// used on the result.
std::vector<uint8_t> Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t Word(const std::vector<uint8_t>& b, size_t w) {
  return uint32_t(b[w * 4]) | uint32_t(b[w * 4 + 1]) << 8 | uint32_t(b[w * 4 + 2]) << 16 | uint32_t(b[w * 4 + 3]) << 24;
}

// Virtual time of the first log line of the kind whose fields are exactly these.
int64_t TimeOf(plat::headless::Runner& r, const std::string& kind, const std::string& fields) {
  // A log line is the time, the kind and the fields, separated by tabs. Everything after the first
  // tab is compared, so partial fields do not match; -1 means no such line.
  for (const auto& line : r.LogLines())
    if (line.substr(line.find('\t') + 1) == kind + "\t" + fields) return std::stoll(line.substr(0, line.find('\t')));
  return -1;
}

// A run that reaches this time leaves a "limit" line in the log. The tests use it to tell a game
// that was still running from one that ended by itself.
plat::headless::Config Limit(uint32_t ms) {
  plat::headless::Config c;
  c.limit_ms = ms;
  return c;
}

// system.dat as a first start writes it, laid out word by word.
std::vector<uint8_t> DefaultSystemDat() {
  // Eleven words come before the face, so it starts at byte 44.
  std::vector<uint32_t> w = {0, 1, 1, 1, 0, 60, 0, 50, 3, 1, 1};
  const std::string face = plat::utf8_to_sjis("ＭＳ ゴシック");
  EXPECT_EQ(face.size(), 13u);
  std::vector<uint8_t> bytes;
  for (uint32_t v : w)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  bytes.insert(bytes.end(), face.begin(), face.end());
  bytes.resize(bytes.size() + 3, 0);  // NUL and padding: 16 bytes, four words
  // These begin at word 15 with the font size. 13 words and two tables of 128 bring the total to
  // 284 words, or 1136 bytes, and zeros fill the rest up to 1292.
  std::vector<uint32_t> rest = {20, 1, 0, 0, 3, 0, 50, 1, 0, 0, 70, 0, 1};
  // Entries 0 and 1 are 20, entries 2, 3 and 5 to 11 are 23, and entry 4 and those from 12 on are
  // 22.
  for (int i = 0; i < 128; ++i) rest.push_back(i < 2 ? 20 : (i < 4 || (i >= 5 && i <= 11)) ? 23 : 22);
  for (int i = 0; i < 128; ++i) rest.push_back(1);
  for (uint32_t v : rest)
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  bytes.resize(1292, 0);
  return bytes;
}

}  // namespace

TEST(StartScript, RunsCommandsWaitsCaptionsAndEndsThroughTheClosePath) {
  GameDir game;
  game.Write("txt/START.TXT", Script(
      "::START\n"
      "\n"
      "%dbg=1\n"
      "var %a,$s\n"
      "%a=5\n"
      "debug(%a)\n"
      "que(q,1)\n"
      "enque(q,2,\"x\")\n"
      "deque(q)\n"
      "debug(%reg)\n"
      "deque(q)\n"
      "debug(%reg)\n"
      "deque(q)\n"
      "debug($reg)\n"
      "global(%ok,3)\n"
      "debug(%reg)\n"
      "title(\"始め\")\n"
      "wait(500)\n"
      "memo(\"二\")\n"
      "memo(\"二\")\n"
      "memo(\"\")\n"
      "exit\n"));
  plat::headless::Runner r(Limit(20000));
  r.Install();
  EXPECT_EQ(QorMain(), 0);

  // The queue gives back 1, 2 and x in the order they went in. Storing the new global ok then
  // leaves -1 in %reg. The last box is the question asked by exit, which is answered with ok.
  const std::vector<std::string> boxes = {
      "debugコマンド実行\t整数変数 a の値は 5 です。\tok",   "debugコマンド実行\t整数変数 reg の値は 1 です。\tok",
      "debugコマンド実行\t整数変数 reg の値は 2 です。\tok", "debugコマンド実行\t文字列変数 reg の値は x です。\tok",
      "debugコマンド実行\t整数変数 reg の値は -1 です。\tok", "確認\t終了してもよろしいですか？\tok"};
  EXPECT_EQ(LogOf(r, "box"), boxes);
  EXPECT_TRUE(LogOf(r, "limit").empty()) << "exit ends the run";

  const int64_t t1 = TimeOf(r, "caption", "始め");
  const int64_t t2 = TimeOf(r, "caption", "始め － 二");
  ASSERT_GE(t1, 0);
  ASSERT_GE(t2, 0);
  // The wait of 500 stands between the title and the first memo, so the captions are at least that
  // far apart, with less than 100 ms of slack for the frames around it.
  EXPECT_GE(t2 - t1, 500);
  EXPECT_LT(t2 - t1, 600);
  // The same memo again leaves the caption alone; an empty memo shows the caption by itself.
  EXPECT_EQ(LogOf(r, "caption"), (std::vector<std::string>{"始め", "始め － 二", "始め"}));

  // Mode01 (mirrored at start-up, 16 bytes) and ok (12 bytes: one name word), then the end tag.
  const auto global = Slurp(game.path / "save" / "global.dat");
  // 16 + 12 + 4 bytes. The record of ok starts at word 4 with its name, so its type is word 5, its
  // value word 6, and the tag starts at byte 28.
  ASSERT_EQ(global.size(), 32u);
  EXPECT_EQ(Word(global, 5), uint32_t('%'));
  EXPECT_EQ(Word(global, 6), 3u);
  // The length 4 is passed because the text contains NULs, at which a plain literal would stop.
  EXPECT_EQ(std::string(global.begin() + 28, global.end()), std::string("RF\0\0", 4));
  auto files = LogOf(r, "file");
  EXPECT_NE(std::find(files.begin(), files.end(), "save/global.dat\t32"), files.end());
}

TEST(StartScript, AFirstStartCreatesTheSaveFolderAndWritesTheDefaults) {
  GameDir game;
  plat::headless::Runner r(Limit(1000));
  r.Install();
  // The folder must be absent beforehand, or the test would not show that the start creates it.
  ASSERT_FALSE(std::filesystem::exists(game.path / "save"));
  EXPECT_EQ(QorMain(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(game.path / "save"));
  EXPECT_TRUE(LogOf(r, "box").empty());
  const auto files = LogOf(r, "file");
  // Created at start-up: the settings, the end tag alone, no read marks; then Mode01.
  ASSERT_GE(files.size(), 4u);
  EXPECT_EQ(files[0], "save/system.dat\t1292");
  EXPECT_EQ(files[1], "save/global.dat\t4");
  EXPECT_EQ(files[2], "save/readal.dat\t0");
  // The end tag's 4 bytes have grown by the 16-byte record of Mode01.
  EXPECT_EQ(files[3], "save/global.dat\t20");
  // Teardown writes the read marks, then the settings.
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(files[4], "save/readal.dat\t28");
  EXPECT_EQ(files[5], "save/system.dat\t1292");
  EXPECT_EQ(Slurp(game.path / "save" / "system.dat"), DefaultSystemDat());
  const auto readal = Slurp(game.path / "save" / "readal.dat");
  // The key START,START, and its NUL in four words, the type word, the line, the terminator.
  ASSERT_EQ(readal.size(), 28u);
  EXPECT_EQ(std::string(readal.begin(), readal.begin() + 16), std::string("START,START,\0\0\0\0", 16));
  EXPECT_EQ(Word(readal, 4), uint32_t('%'));
  EXPECT_EQ(Word(readal, 5), 2u);
  EXPECT_EQ(Word(readal, 6), 0u);
}

TEST(StartScript, DamagedSavedFilesStartWithTheirFallbacksAndAreWrittenSound) {
  auto words = [](std::vector<uint32_t> w) {
    std::string s;
    for (uint32_t v : w)
      for (int i = 0; i < 4; ++i) s += char(v >> (8 * i));
    return s;
  };
  // All words are zero except the 32 bytes of the face field, 44 to 75, which therefore holds no
  // NUL.
  std::string no_nul(1292, '\0');
  std::fill(no_nul.begin() + 44, no_nul.begin() + 76, 'F');
  // The vector is a temporary that lives until the end of this statement, long enough for the
  // string to copy its bytes.
  std::string mode7 = std::string(reinterpret_cast<const char*>(DefaultSystemDat().data()), 1292);
  // The low byte of word 0, so the little-endian screen mode reads as 7.
  mode7[0] = 7;
  struct Case {
    const char* what;
    const char* file;
    std::string data;
  } cases[] = {
      {"empty settings", "system.dat", ""},
      {"10-byte settings", "system.dat", std::string(10, '\x01')},
      {"2,000-byte settings", "system.dat", std::string(2000, '\xFF')},
      {"a face without its NUL", "system.dat", no_nul},
      {"screen mode 7", "system.dat", mode7},
      {"a global without its end tag", "global.dat", words({0x7E7E, '%', 5})},
      {"a name without its marker", "global.dat", std::string(40, 'A')},
      {"a read mark cut in the middle", "readal.dat", "START,START,\0\0\0\0%"},
  };
  // A new game folder for each case keeps the files saved by one run from hiding the damage of the
  // next.
  for (const auto& c : cases) {
    GameDir game;
    game.Write(std::string("save/") + c.file, c.data);
    plat::headless::Runner r(Limit(500));
    r.Install();
    EXPECT_EQ(QorMain(), 0) << c.what;
    EXPECT_TRUE(LogOf(r, "box").empty()) << c.what;
    // The limit was reached, so the game went on running after loading the damaged file instead of
    // stopping at start-up.
    EXPECT_EQ(LogOf(r, "limit").size(), 1u) << c.what;
    const auto sys = Slurp(game.path / "save" / "system.dat");
    ASSERT_EQ(sys.size(), 1292u) << c.what;
    EXPECT_LE(Word(sys, 0), 2u) << c.what;
    const auto global = Slurp(game.path / "save" / "global.dat");
    ASSERT_GE(global.size(), 4u) << c.what;
    // Whatever was loaded, the files written at the end must be complete: the globals close with
    // their tag and the read marks with a zero word.
    EXPECT_EQ(std::string(global.end() - 4, global.end()), std::string("RF\0\0", 4)) << c.what;
    const auto readal = Slurp(game.path / "save" / "readal.dat");
    ASSERT_GE(readal.size(), 4u) << c.what;
    EXPECT_EQ(Word(readal, readal.size() / 4 - 1), 0u) << c.what;
  }
}

TEST(StartScript, ASettingsFileThatCannotBeReplacedIsReportedAndLeftAsItIs) {
  GameDir game;
  // A folder with the file's name makes both the load at start-up and the save at teardown fail,
  // which gives the two boxes in that order. The run itself still returns 0.
  std::filesystem::create_directories(game.path / "save" / "system.dat");
  plat::headless::Runner r(Limit(500));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_EQ(LogOf(r, "box"), (std::vector<std::string>{"エラー\tシステム情報のロードに失敗しました。\tok",
                                                       "確認\tシステム情報のセーブに失敗しました。\tok"}));
  EXPECT_TRUE(std::filesystem::is_directory(game.path / "save" / "system.dat"));
}

TEST(StartScript, AVirtualScreenThatCannotBeMadeEndsTheStartUp) {
  GameDir game;
  // A bit count for which no virtual screen can be made. It is a global, so it is set back right
  // after the run, before an assertion could leave the test early and pass the 7 on to later
  // tests.
  g_nVsBitCount = 7;
  plat::headless::Runner r(Limit(500));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  g_nVsBitCount = 32;
  const auto boxes = LogOf(r, "box");
  ASSERT_FALSE(boxes.empty());
  // The number of boxes is left open; there must be at least one, and each must be this error.
  for (const auto& b : boxes) EXPECT_EQ(b, "vsライブラリエラー\tVirtualScreen生成エラー\tok");
  EXPECT_TRUE(LogOf(r, "limit").empty()) << "the game never ran";
}

TEST(StartScript, GlobalsAndReadMarksOutliveTheRun) {
  GameDir game;
  game.Write("txt/START.TXT", Script("::START\n\nglobal(%cg01,5)\nglobal($name,\"名\")\n\n\n\n\nexit\n"));
  {
    // The inner block destroys the first runner before the second is installed, so only the files
    // in the save folder carry values over.
    plat::headless::Runner r(Limit(5000));
    r.Install();
    EXPECT_EQ(QorMain(), 0);
  }
  // Given -1, global reads the stored value into reg instead of setting it, so the boxes show what
  // the first run saved.
  game.Write("txt/START.TXT",
             Script("::START\n\n%dbg=1\nglobal(%cg01,-1)\ndebug(%reg)\nglobal($name,-1)\ndebug($reg)\nexit\n"));
  plat::headless::Runner r(Limit(5000));
  r.Install();
  EXPECT_EQ(QorMain(), 0);
  EXPECT_EQ(LogOf(r, "box"), (std::vector<std::string>{"debugコマンド実行\t整数変数 reg の値は 5 です。\tok",
                                                       "debugコマンド実行\t文字列変数 reg の値は 名 です。\tok",
                                                       "確認\t終了してもよろしいですか？\tok"}));
  // The first run reached line 9 under START,START,, the second only line 8: the mark keeps the
  // higher.
  const auto readal = Slurp(game.path / "save" / "readal.dat");
  ASSERT_EQ(readal.size(), 28u);
  EXPECT_EQ(Word(readal, 5), 9u);
}
