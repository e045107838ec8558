// The command lines of the programs: --help or -h prints the usage on standard output and ends
// with 0; a wrong argument prints why and the usage on standard error and ends with 2.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

inline bool help_asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

inline int usage_shown(const char* usage) {
  std::fputs(usage, stdout);
  return 0;
}

// why may be empty: the usage alone.
inline int usage_error(const char* prog, const std::string& why, const char* usage) {
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", prog, why.c_str());
  std::fputs(usage, stderr);
  return 2;
}
