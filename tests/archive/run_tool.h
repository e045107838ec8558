// Runs one of our tools and captures its exit status and output.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline ToolRun run_tool(const std::string& tool, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd) {
  std::string cmd = "cd '" + cwd.string() + "' && '" + std::string(QOR_BIN_DIR) + "/" + tool + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >.tool_out 2>.tool_err";
  ToolRun r;
  int s = std::system(cmd.c_str());
  r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  r.out = slurp(cwd / ".tool_out");
  r.err = slurp(cwd / ".tool_err");
  std::filesystem::remove(cwd / ".tool_out");
  std::filesystem::remove(cwd / ".tool_err");
  return r;
}

inline int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}
