// A game folder of its own and the headless backend for tests that start the program.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/headless/headless.h"

namespace qor_test {

struct GameDir {
  std::filesystem::path path;
  GameDir() {
    char tmpl[] = "/tmp/qor-game-XXXXXX";
    path = mkdtemp(tmpl);
    plat::set_program_dir(path.string());
    // Every game starts from the script START.
    Write("txt/START.TXT", "::START\r\n");
  }
  ~GameDir() { std::filesystem::remove_all(path); }
  void Write(const std::string& rel, const std::string& data) {
    auto p = path / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << data;
  }
};

// Log lines of one kind, without their time field; from the line `from` on.
inline std::vector<std::string> LogOf(plat::headless::Runner& r, const std::string& kind, size_t from = 0) {
  std::vector<std::string> out;
  const std::vector<std::string> lines = r.LogLines();
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t t = line.find('\t');
    if (t == std::string::npos) continue;
    std::string rest = line.substr(t + 1);
    if (rest.compare(0, kind.size(), kind) == 0 && (rest.size() == kind.size() || rest[kind.size()] == '\t'))
      out.push_back(rest.size() > kind.size() ? rest.substr(kind.size() + 1) : "");
  }
  return out;
}

// The virtual times of the log lines of one kind.
inline std::vector<uint32_t> LogTimes(plat::headless::Runner& r, const std::string& kind) {
  std::vector<uint32_t> out;
  for (const auto& line : r.LogLines()) {
    size_t t = line.find('\t');
    if (t == std::string::npos) continue;
    if (line.compare(t + 1, kind.size(), kind) == 0 && (line.size() == t + 1 + kind.size() || line[t + 1 + kind.size()] == '\t'))
      out.push_back(static_cast<uint32_t>(std::stoul(line.substr(0, t))));
  }
  return out;
}

inline std::vector<plat::headless::InputEvent> Events(const std::vector<std::string>& lines) {
  std::vector<plat::headless::InputEvent> out;
  for (const auto& l : lines) {
    plat::headless::InputEvent e;
    bool has = false;
    std::string err;
    if (plat::headless::parse_input_line(l, e, has, err) && has) out.push_back(e);
  }
  return out;
}

}  // namespace qor_test
