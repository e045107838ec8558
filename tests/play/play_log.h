// The run log of qor-headless read back: one line per event, its virtual time, kind and fields.
#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/archive/run_tool.h"

struct LogLine {
  int ms = 0;
  std::string kind, rest;
};

inline std::vector<LogLine> ReadLog(const std::filesystem::path& p) {
  std::vector<LogLine> out;
  std::istringstream in(slurp(p));
  std::string line;
  while (std::getline(in, line)) {
    LogLine l;
    const size_t a = line.find('\t');
    if (a == std::string::npos) continue;
    const size_t b = line.find('\t', a + 1);
    l.ms = std::stoi(line.substr(0, a));
    l.kind = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    if (b != std::string::npos) l.rest = line.substr(b + 1);
    out.push_back(l);
  }
  return out;
}

// A left or right click as input lines: down at ms, up 50 ms later.
inline std::string Click(int ms, const char* button = "left") {
  return std::to_string(ms) + " button " + button + " down\n" + std::to_string(ms + 50) + " button " + button +
         " up\n";
}
