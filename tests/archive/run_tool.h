// Runs one of our tools and captures its exit status and output.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// One run of a tool for run_tools_together; its cwd takes the run's captured output.
struct ToolCall {
  std::string tool;
  std::vector<std::string> args;
  std::filesystem::path cwd;
};

// The runs side by side, each in its own folder, their results in the same order once all ended:
// runs that do not depend on each other take the time of the longest one.
inline std::vector<ToolRun> run_tools_together(const std::vector<ToolCall>& calls) {
  std::vector<ToolRun> runs(calls.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < calls.size(); ++i)
    threads.emplace_back([&calls, &runs, i] { runs[i] = run_tool(calls[i].tool, calls[i].args, calls[i].cwd); });
  for (std::thread& t : threads) t.join();
  return runs;
}

inline int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}
