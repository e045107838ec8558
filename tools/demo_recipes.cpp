/*
 * Hands a recipe file's entries to a callback one by one, counting skipped lines too, so numbers
 * match the file's own.
 */
#include "tools/demo_recipes.h"

#include <fstream>
#include <string>

bool EachRecipe(const std::filesystem::path& file, const std::function<bool(int no, std::istringstream& ls)>& take) {
  std::ifstream f(file);
  std::string line;
  int no = 0;
  while (f && std::getline(f, line)) {
    ++no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    if (!take(no, ls)) return false;
  }
  return true;
}
