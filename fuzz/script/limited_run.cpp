/*
 * Runs a command as a child process under a memory and a time limit and reports how it ended.
 * run_limited spawns it, then polls about every 5 ms for its exit, its elapsed time and its
 * resident size, and kills it once either limit is passed. The result is filled from the wait
 * status, the resource usage and the start of the stderr file. Because memory is sampled, the
 * reported peak can lie above the limit without over_memory being set.
 */
#include "fuzz/script/limited_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

extern char** environ;

namespace qor_fuzz {
namespace {

// Resident pages of a running process, in KB; 0 when it cannot be read.
uint64_t resident_kb(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  std::ifstream f(path);
  // statm begins with the total and the resident size, both in pages: 2560 resident pages of 4096
  // bytes give 10240 KB.
  uint64_t size = 0, resident = 0;
  if (!(f >> size >> resident)) return 0;
  return resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// Returns at most limit bytes; the string is cut to what was read, so a file that cannot be opened
// gives an empty one.
std::string read_head(const std::string& path, size_t limit) {
  std::ifstream f(path, std::ios::binary);
  std::string s(limit, '\0');
  f.read(s.data(), static_cast<std::streamsize>(limit));
  s.resize(static_cast<size_t>(f.gcount()));
  return s;
}

}  // namespace

std::string LimitedRun::Describe() const {
  if (!started) return "did not start";
  std::string s;
  // Both limits can be passed in the same poll, and a killed child normally adds "ended by signal
  // 9" as well.
  if (over_memory) s += "killed past its memory limit; ";
  if (over_time) s += "killed past its time limit; ";
  if (signal) s += "ended by signal " + std::to_string(signal) + "; ";
  else s += "exit " + std::to_string(exit_code) + "; ";
  return s + std::to_string(wall_ms) + " ms, peak " + std::to_string(peak_rss_kb / 1024) + " MB";
}

LimitedRun run_limited(const std::vector<std::string>& argv, uint64_t rss_limit_mb, uint32_t time_limit_ms,
                       const std::string& stderr_path) {
  LimitedRun r;
  // These pointers borrow the strings of argv, which outlive the spawn; the list must end in a
  // null pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const auto t0 = std::chrono::steady_clock::now();
  // posix_spawn does not search PATH, so the first argument must be a path to the program.
  const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return r;
  r.started = true;
  const uint64_t limit_kb = rss_limit_mb * 1024;
  int status = 0;
  rusage ru{};
  for (;;) {
    // With WNOHANG this returns 0 while the child runs; once it has ended, the call reaps it and
    // fills status and ru.
    const pid_t w = ::wait4(pid, &status, WNOHANG, &ru);
    if (w == pid) break;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    const bool over_time = ms > time_limit_ms;
    const bool over_memory = resident_kb(pid) > limit_kb;
    if (over_time || over_memory) {
      // The blocking wait after the kill reaps the child and supplies its final status. A child
      // that exited just before the kill keeps its own exit code, though the limit flags stay set.
      r.over_time = over_time;
      r.over_memory = over_memory;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &ru);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.wall_ms = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
  // Linux gives ru_maxrss in KB.
  r.peak_rss_kb = static_cast<uint64_t>(ru.ru_maxrss);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.stderr_text = read_head(stderr_path, 256 * 1024);
  return r;
}

// Any one of the marks is enough, wherever it stands in the text.
bool has_sanitizer_report(const std::string& t) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: "})
    if (t.find(mark) != std::string::npos) return true;
  return false;
}

}  // namespace qor_fuzz
