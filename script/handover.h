// What the interpreter step hands to the scene: text lines, empty lines and choice lists. The
// message windows, the typewriter, the backlog and the choice drawing take them over; until then
// each hand-over only records what it was given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScriptHandOverLog {
  std::vector<std::string> textLines;
  int32_t emptyLines = 0;
  std::vector<std::vector<std::string>> choiceLists;
  void Clear() { *this = ScriptHandOverLog(); }
};
extern ScriptHandOverLog g_ScriptHandOver;

// A text line as the step prepared it (text, speaker label and escapes as the reader kept them).
void HandOverTextLine(const std::string& text);
// An empty line: a blank page line in page mode.
void HandOverEmptyLine();
// The labels of a choice list (at most 15, each at most 255 bytes); complete when the list ended
// with its closing "//" and the choice wait was entered.
void HandOverChoiceList(const std::vector<std::string>& labels, bool complete);
