// The demo's recipe files (grp/images.txt, grp/cells.txt, snd/sounds.txt): one recipe a line,
// empty lines and lines starting with '#' left out.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

// Gives `take` each recipe line's words and "FILE:LINE: ", which names the line in a reason;
// `take` returns false to stop. False when it stopped; a missing file has no lines.
inline bool ForEachRecipeLine(const std::filesystem::path& file,
                              const std::function<bool(std::istringstream& words, const std::string& where)>& take) {
  std::ifstream f(file);
  std::string line;
  int no = 0;
  while (std::getline(f, line)) {
    ++no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (!take(words, file.string() + ":" + std::to_string(no) + ": ")) return false;
  }
  return true;
}
