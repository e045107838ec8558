// The demo's recipe files (pictures, cells, sounds, lists): one entry a line, '#' lines and
// empty lines passed over.
#pragma once
#include <filesystem>
#include <functional>
#include <sstream>

// Each entry with its line number; a missing file has none. Stops at the first entry `take`
// refuses, and answers false then.
bool EachRecipe(const std::filesystem::path& file, const std::function<bool(int no, std::istringstream& ls)>& take);
