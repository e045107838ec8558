// A small game of our own for end-to-end runs: a START script written as a game author writes it
// (UTF-8 here, Shift-JIS with CR LF on disk), pictures made by our own writers and stored loose,
// as GRP.VKP members or packed as ".cmp" members, and a qor-headless run over it with its log,
// its dumps and its saved files read back. Every game is also played the long way (see
// tests/play/idle_paths_test.cpp) and must give the same log and dumps.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp932.h"
#include "tests/archive/run_tool.h"
#include "tests/play/dump_reader.h"
#include "tests/play/play_log.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

enum class Store { kLoose, kMember, kPacked };

struct FixturePicture {
  std::string name;  // with its extension; a packed picture is stored as the stem with ".cmp"
  Store store = Store::kLoose;
  Bytes bytes;
};

struct PlayRun {
  std::filesystem::path dir;
  ToolRun tool;
  std::vector<LogLine> log;

  // Time of the first log line of this kind whose fields start with `prefix`, -1 when none.
  int First(const std::string& kind, const std::string& prefix = "") const {
    for (const LogLine& l : log)
      if (l.kind == kind && l.rest.rfind(prefix, 0) == 0) return l.ms;
    return -1;
  }
  std::vector<std::string> Fields(const std::string& kind) const {
    std::vector<std::string> out;
    for (const LogLine& l : log)
      if (l.kind == kind) out.push_back(l.rest);
    return out;
  }
  DumpImage Dump(const std::string& name) const { return ReadDump(slurp(dir / (name + ".png"))); }
  std::string Saved(const std::string& file) const { return slurp(dir / "game" / "save" / file); }
};

class FixtureGame : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qor_fixture_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(m_dir);
  }

  // A fresh game folder `name` under the test's folder, played for `ms` virtual milliseconds;
  // `files` are further loose files of the game folder (sounds), by their path in it.
  PlayRun Play(const std::string& name, const std::string& script_utf8, const std::vector<FixturePicture>& pictures,
               const std::string& input, int ms, const std::vector<std::pair<std::string, Bytes>>& files = {}) {
    PlayRun run;
    run.dir = m_dir / name;
    // The save screen shows the minute a slot was written at, from the real clock: a pair of runs
    // across a minute's turn shows two dates, so such a pair is played again from scratch.
    std::vector<std::string> differ;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const time_t minute = time(nullptr) / 60;
      differ = PlayPair(run, script_utf8, pictures, input, ms, files);
      if (time(nullptr) / 60 == minute) break;
    }
    for (const std::string& d : differ) ADD_FAILURE() << "the long way plays another game: " << d;
    return run;
  }

  // Both ways of one game; what differs between them (the log, dumps by name).
  std::vector<std::string> PlayPair(PlayRun& run, const std::string& script_utf8, const std::vector<FixturePicture>& pictures,
                const std::string& input, int ms, const std::vector<std::pair<std::string, Bytes>>& files) {
    std::filesystem::remove_all(run.dir);
    const std::filesystem::path game = run.dir / "game";
    std::filesystem::create_directories(game / "txt");
    std::filesystem::create_directories(game / "grp");
    std::string crlf;
    for (char c : plat::utf8_to_sjis(script_utf8)) {
      if (c == '\n') crlf += "\r\n";
      else crlf += c;
    }
    Put(game / "txt" / "START.TXT", Bytes(crlf.begin(), crlf.end()));
    for (const auto& [path, bytes] : files) Put(game / path, bytes);
    std::vector<VkpMember> members;
    for (const FixturePicture& p : pictures) {
      if (p.store == Store::kLoose) {
        Put(game / "grp" / p.name, p.bytes);
      } else if (p.store == Store::kMember) {
        members.push_back({p.name, p.bytes});
      } else {
        members.push_back({p.name.substr(0, p.name.rfind('.')) + ".cmp", HuffmanEncode(p.bytes)});
      }
    }
    if (!members.empty()) {
      Bytes vkp;
      std::string why;
      EXPECT_TRUE(WriteVkp(members, &vkp, &why)) << why;
      Put(game / "GRP.VKP", vkp);
    }
    for (const auto& [path, bytes] : m_files) Put(game / path, bytes);
    std::ofstream(run.dir / "input.txt") << input;
    // The same game the long way (the 1-ms pacing on every pass, the whole scene recomposed at
    // every refresh), from a copy made before the first run writes its saved files.
    const std::filesystem::path long_way = run.dir / "long";
    std::filesystem::create_directories(long_way);
    std::filesystem::copy(game, long_way / "game", std::filesystem::copy_options::recursive);
    // Both at once: neither reads what the other writes.
    std::vector<ToolRun> runs = run_tools_together(
        {{"qor-headless",
          {"--input", (run.dir / "input.txt").string(), "--ms", std::to_string(ms), "--log",
           (run.dir / "log.txt").string(), "--dump-dir", run.dir.string(), game.string()},
          run.dir},
         {"qor-headless",
          {"--poll", "--full-redraw", "--input", (run.dir / "input.txt").string(), "--ms", std::to_string(ms),
           "--log", (long_way / "log.txt").string(), "--dump-dir", long_way.string(), (long_way / "game").string()},
          long_way}});
    run.tool = runs[0];
    EXPECT_EQ(run.tool.status, 0) << run.tool.err;
    EXPECT_EQ(run.tool.err.find("ERROR: AddressSanitizer"), std::string::npos) << run.tool.err;
    EXPECT_EQ(run.tool.err.find("runtime error"), std::string::npos) << run.tool.err;
    run.log = ReadLog(run.dir / "log.txt");
    const ToolRun& slow = runs[1];
    EXPECT_EQ(slow.status, 0) << slow.err;
    std::vector<std::string> differ;
    const std::string short_log = slurp(run.dir / "log.txt"), long_log = slurp(long_way / "log.txt");
    if (short_log != long_log) {
      size_t at = 0;
      while (at < short_log.size() && at < long_log.size() && short_log[at] == long_log[at]) ++at;
      const size_t line = short_log.rfind('\n', at) == std::string::npos ? 0 : short_log.rfind('\n', at) + 1;
      differ.push_back("log.txt from \"" + short_log.substr(line, 120) + "\" / \"" + long_log.substr(line, 120) + "\"");
    }
    for (const auto& e : std::filesystem::directory_iterator(run.dir)) {
      if (e.path().extension() != ".png") continue;
      if (slurp(e.path()) != slurp(long_way / e.path().filename())) differ.push_back(e.path().filename().string());
    }
    return differ;
  }

  static void Put(const std::filesystem::path& p, const Bytes& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }

  std::filesystem::path m_dir;
  // Further files of the next games played, by their path in the game folder ("save/global.dat").
  std::vector<std::pair<std::string, Bytes>> m_files;
};
