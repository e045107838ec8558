// What a script file must be: Shift-JIS (CP932) text with CR LF line ends. A file that is not says
// why, since the reader would otherwise only report what follows from it (garbled text, a
// missing START label).
#pragma once
#include <string>

// The box text (Shift-JIS) naming each problem of the script's bytes, or empty when there is none:
// UTF-8 text, bytes that cannot be Shift-JIS, no CR LF line end anywhere.
std::string ScriptTextProblems(const std::string& name, const std::string& text);
