// Where a script's text comes from, after the plain text file: the loose packed file
// "%s\SCR\%s.scr" and the member "%s.SCR" of the SCR archive, both decoded from the packed
// container. Each fills out with the decoded text and returns true, or returns false for
// "not found".
#pragma once
#include <string>

bool ReadPackedScript(const std::string& name, std::string& out);
bool ReadArchiveScript(const std::string& name, std::string& out);
