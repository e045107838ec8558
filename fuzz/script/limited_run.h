// Runs a program with limits on its wall time and its memory: the child is killed when its
// resident memory passes the limit (looked at every few milliseconds) or when its time is up.
// Works the same under the sanitizers, which reserve far more address space than they use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor_fuzz {

struct LimitedRun {
  bool started = false;
  int exit_code = -1;  // when the program exited
  int signal = 0;      // when a signal ended it
  bool over_memory = false;
  bool over_time = false;
  uint64_t peak_rss_kb = 0;  // the kernel's high-water mark of the child
  uint32_t wall_ms = 0;
  std::string stderr_text;  // its standard error, up to the first 256 KB

  bool Clean() const { return started && exit_code == 0 && !over_memory && !over_time; }
  std::string Describe() const;
};

// argv[0] is the program's path. Standard output goes to /dev/null, standard error to
// stderr_path (read back into the result).
LimitedRun run_limited(const std::vector<std::string>& argv, uint64_t rss_limit_mb, uint32_t time_limit_ms,
                       const std::string& stderr_path);

// True when the text holds a report of AddressSanitizer, LeakSanitizer or UBSan.
bool has_sanitizer_report(const std::string& stderr_text);

}  // namespace qor_fuzz
