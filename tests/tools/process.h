// One of our programs started as a separate process with an environment of the test's choosing,
// its output kept in files, waited for with a time limit.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace qor_test {

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class Process {
 public:
  // env: variables to set (an empty value unsets it); out_dir takes stdout.txt and stderr.txt.
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& env, const std::filesystem::path& out_dir)
      : m_out(out_dir / "stdout.txt"), m_err(out_dir / "stderr.txt") {
    std::vector<std::string> argv_s{std::string(QOR_BIN_DIR) + "/" + program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      size_t eq = kv.find('=');
      if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
      if (v.empty()) vars.erase(k);
      else vars[k] = v;
    }
    std::vector<std::string> env_s;
    for (const auto& [k, v] : vars) env_s.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&m_pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&fa);
  }
  ~Process() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Started() const { return m_pid > 0; }
  void Signal(int sig) { kill(m_pid, sig); }
  // The exit status (128 + the signal for a killed process), or nothing if it still runs after
  // the limit.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    if (m_status) return m_status;
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int s = 0;
      if (waitpid(m_pid, &s, WNOHANG) == m_pid) {
        m_status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return m_status;
      }
      if (std::chrono::steady_clock::now() > end) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::string Out() const { return read_text(m_out); }
  std::string Err() const { return read_text(m_err); }

 private:
  std::filesystem::path m_out, m_err;
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

// A scratch folder with a game of one script in game/ and a lock folder run/; the programs started
// for it get their own lock folder, SDL's dummy drivers (no display, no sound device).
struct ScratchGame {
  std::filesystem::path path;
  explicit ScratchGame(const std::string& start_script = "::START\r\n") {
    char tmpl[] = "/tmp/qor-tools-XXXXXX";
    path = mkdtemp(tmpl);
    std::filesystem::create_directories(path / "game" / "txt");
    std::filesystem::create_directories(path / "run");
    std::ofstream(path / "game" / "txt" / "START.TXT", std::ios::binary) << start_script;
  }
  ~ScratchGame() { std::filesystem::remove_all(path); }
  ScratchGame(const ScratchGame&) = delete;
  ScratchGame& operator=(const ScratchGame&) = delete;
  std::string GameDir() const { return (path / "game").string(); }
  std::filesystem::path Save(const char* name) const { return path / "game" / "save" / name; }
  std::map<std::string, std::string> Env() const { return Env(path / "run"); }
  std::map<std::string, std::string> Env(const std::filesystem::path& run) const {
    return {{"XDG_RUNTIME_DIR", run.string()}, {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  }
};

// Waits until the condition holds or the limit passes.
template <class F>
bool eventually(F cond, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace qor_test
