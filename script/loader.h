// The script loader: finds a script, cuts it into logical lines and collects its labels, local
// labels and macros.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "script/script_state.h"

// Loads the script and positions the root context on the line after the label line (null label:
// START). Always 1; a missing script or label is replaced by the built-in script.
int LoadScript(const std::string& name, const char* label);
// The missing-label case of LoadScript: the box, then the built-in script, positioned after its
// START label.
int ReplaceWithBuiltInScript(const std::string& name, const std::string& label);
// Reads one logical line from cursor (NUL-terminated text) into out, leaving cursor after it.
std::string& ReadScriptLine(std::string& out, const char*& cursor);
// Reads one macro body from cursor into g_pMacroList, for the script being loaded.
void DefineMacro(const std::string& name, const char*& cursor);
// Collects the local labels of the "::" block that starts after the line before first_line.
void CollectLocalLabels(int first_line);
// What a script holds, found without loading it or showing any box: its logical lines, its
// labels ("::" names and their line numbers, the first of each name) and one line's text.
struct ScriptProbe {
  int32_t lines = 0;
  std::unordered_map<std::string, int32_t> labels;
  std::string line_text;
};
// False when none of the three sources has the script; line: the line whose text is wanted;
// text_var: where a "^macro($v)" name would be read from.
bool ProbeScript(const std::string& name, int32_t line, const TextVarFn& text_var, ScriptProbe& out);
// The text of a script as the three sources give it; false when none has it.
bool ReadScriptText(const std::string& name, std::string& text);
// Forgets which script defined each macro (with the macro list).
void ForgetMacroOwners();
// What engine set-up and the return to the title do: load at START and record the names.
void StartScript(const std::string& name);
