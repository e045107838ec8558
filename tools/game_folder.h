// The game folder named on a command line, checked before the engine starts.
#pragma once
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string>

// The folder's absolute path, or empty with why ("no such folder", "not a folder").
inline std::string resolve_game_folder(const std::string& dir, std::string* why) {
  char real[PATH_MAX];
  struct stat st;
  if (!realpath(dir.c_str(), real) || ::stat(real, &st) != 0) {
    *why = dir + ": no such folder";
    return "";
  }
  if (!S_ISDIR(st.st_mode)) {
    *why = dir + ": not a folder (the game folder holds the archives and the txt folder)";
    return "";
  }
  return real;
}
