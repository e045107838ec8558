// A game saved inside a subroutine by one run of qor-headless and loaded by the next, as a player
// quits and comes back: the same picture in every screen, the same game state, the subroutine
// returns to its caller, and the music and the ambient loop that were playing play again while
// the effect heard before the save does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "slot_game.h"
#include "tests/archive/run_tool.h"

namespace {

using namespace slot_test;

std::string Click(uint32_t ms) {
  return std::to_string(ms) + " button left down\n" + std::to_string(ms + 50) + " button left up\n";
}

// The log lines of one kind, without their time and kind.
std::vector<std::string> LogOf(const std::string& log, const std::string& kind) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t t = line.find('\t');
    if (t == std::string::npos || line.compare(t + 1, kind.size() + 1, kind + "\t") != 0) continue;
    out.push_back(line.substr(t + kind.size() + 2));
  }
  return out;
}

SavedGame Parsed(const std::string& bytes) {
  SavedGame g;
  EXPECT_TRUE(ParseSlotData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), g, nullptr));
  return g;
}

TEST(Restart, AGameSavedInASubroutineLoadsBackInTheNextRun) {
  char tmpl[] = "/tmp/qor-saves-XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  const fs::path game = dir / "game";
  WriteGame(game);
  const char* screens[] = {"display", "previous", "compose", "scene"};

  std::string first = "10 mouse 640 300\n" + Click(kClickFirstText);
  for (const char* s : screens) first += std::to_string(kAtSubText) + " dump saved_" + s + " " + s + "\n";
  first += std::to_string(kAtSubText) + " save 1\n";
  WriteFile(dir / "first.txt", first);
  ToolRun r = run_tool("qor-headless",
                       {"--input", (dir / "first.txt").string(), "--ms", std::to_string(kAtSubText + 500), "--log",
                        (dir / "first.log").string(), "--dump-dir", dir.string(), game.string()},
                       dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string saved = ReadFile(game / "save" / "file02.dat");
  ASSERT_FALSE(saved.empty());
  // Before the save: the music, the ambient loop and the effect were heard.
  const std::vector<std::string> heard = LogOf(ReadFile(dir / "first.log"), "sound");
  for (const char* s : {"0\tplay\tbgm01.wav", "1\tplay\tenv01.wav", "3\tplay\tse01.wav"})
    EXPECT_NE(std::find(heard.begin(), heard.end(), s), heard.end()) << s;

  // The next run: the title page, the load, the pictures once the cross-fade is over, the state
  // saved again, then the page turn returns from the subroutine and the script shows its values.
  const uint32_t load = 1500, after = load + 700, ret = after + 500, values = ret + 1500;
  std::string second = "10 mouse 640 300\n" + std::to_string(load - 10) + " dump title\n" + std::to_string(load) +
                       " load 1\n";
  for (const char* s : screens) second += std::to_string(after) + " dump loaded_" + s + " " + s + "\n";
  second += std::to_string(after) + " save 2\n" + Click(ret) + Click(values);
  WriteFile(dir / "second.txt", second);
  r = run_tool("qor-headless",
               {"--input", (dir / "second.txt").string(), "--ms", std::to_string(values + 1000), "--log",
                (dir / "second.log").string(), "--dump-dir", dir.string(), game.string()},
               dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = ReadFile(dir / "second.log");
  EXPECT_EQ(LogOf(log, "load"), std::vector<std::string>{"1\tok"}) << log;
  for (const char* s : screens) {
    const std::string loaded = ReadFile(dir / (std::string("loaded_") + s + ".png"));
    ASSERT_FALSE(loaded.empty()) << s;
    EXPECT_EQ(loaded, ReadFile(dir / (std::string("saved_") + s + ".png"))) << "the " << s << " screen after the load is not the one saved";
  }
  EXPECT_NE(ReadFile(dir / "title.png"), ReadFile(dir / "loaded_display.png"));
  EXPECT_EQ(Comparable(Parsed(ReadFile(game / "save" / "file03.dat"))), Comparable(Parsed(saved)));

  // The page turn returns to the line after the call in START, which prints the values the
  // subroutine left.
  const std::vector<std::string> texts = LogOf(log, "text");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "[花子]「戻ってきたね。」\\f");
  EXPECT_EQ(LogOf(log, "box"), (std::vector<std::string>{"debugコマンド実行\t整数変数 count の値は 4 です。\tok",
                                                         "debugコマンド実行\t文字列変数 name の値は 花子 です。\tok"}));
  // The load plays the music and the ambient loop again, at once (the load's own line follows
  // what it did), and no effect.
  std::vector<std::pair<uint32_t, std::string>> lines;
  std::istringstream in(log);
  uint32_t loaded_at = 0;
  for (std::string line; std::getline(in, line);) {
    const size_t t = line.find('\t');
    if (t == std::string::npos) continue;
    lines.emplace_back(uint32_t(std::stoul(line.substr(0, t))), line.substr(t + 1));
    if (lines.back().second == "load\t1\tok") loaded_at = lines.back().first;
  }
  ASSERT_GT(loaded_at, 0u);
  std::vector<std::string> at_load;
  bool effect = false;
  for (const auto& [ms, rest] : lines) {
    const size_t play = rest.find("\tplay\t");
    if (ms < loaded_at || rest.rfind("sound\t", 0) != 0 || play == std::string::npos) continue;
    if (std::stoi(rest.substr(6, play - 6)) >= 3) effect = true;
    if (ms == loaded_at) at_load.push_back(rest.substr(6));
  }
  EXPECT_EQ(at_load, (std::vector<std::string>{"0\tplay\tbgm01.wav", "1\tplay\tenv01.wav"}));
  EXPECT_FALSE(effect) << "an effect played again after the load";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
