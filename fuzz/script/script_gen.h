// Random and mutated scripts for the script fuzzer. Lines take the forms the reader knows, and
// names, numbers and texts come from small pools, so that labels, calls, variables, containers
// and globals meet each other, and loops without a waiting line are common.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qor_fuzz {

class ScriptGen {
 public:
  explicit ScriptGen(uint64_t seed) : m_rng(seed) {}

  // A whole script (CP932 with '\n'; ToGameText makes the file): "::START", an empty line, then
  // blocks of random lines under a few labels, and "::END" most of the time.
  std::string RandomScript(size_t lines);
  // Line and byte changes to a script: lines dropped, doubled, swapped, replaced or cut, bytes
  // flipped or put in.
  std::string Mutate(const std::string& script);
  // Events for qor-headless --input over the first ms of the run: clicks, keys, answers, menus.
  std::string InputEvents(uint32_t ms);

  uint32_t Below(uint32_t n) { return n ? static_cast<uint32_t>(m_rng() % n) : 0; }

 private:
  bool OneIn(uint32_t n) { return Below(n) == 0; }
  std::string Line();
  std::string Pick(const std::vector<const char*>& from) { return from[Below(static_cast<uint32_t>(from.size()))]; }
  std::string Number();
  std::string IntVar() { return "%v" + std::to_string(Below(4)); }
  std::string TextVar() { return "$s" + std::to_string(Below(3)); }
  std::string Text();
  std::string Value();
  std::string Expr(int depth);
  std::string Condition();
  std::string Args(size_t n);
  std::string Command();
  std::string TextLine();

  std::mt19937_64 m_rng;
};

// A script as a game ships it: CR LF line ends.
std::string ToGameText(const std::string& script);

}  // namespace qor_fuzz
