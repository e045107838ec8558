// The qor-headless program as a user runs it: separate processes, files in and out.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app_fixture.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kHeadless = std::string(QOR_BIN_DIR) + "/qor-headless";

// Starts args[0] with this process's environment and returns without waiting, with the new pid or
// -1 on failure. The argv array only borrows the strings' buffers, so args must stay alive and
// unchanged until posix_spawn returns, and the array must end in a null pointer.
pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Blocks until the child ends and reaps it. A normal end gives its exit code; a death by signal
// gives 128 plus the signal number, so SIGKILL (9) gives 137 and cannot be mistaken for the 0 or 2
// the tests expect.
int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace

TEST(HeadlessProcess, EndsAtTheLimitAndLogsItsExit) {
  qor_test::GameDir game;
  fs::path log = game.path / "run.log";
  pid_t p = spawn({kHeadless, "--ms", "5000", "--log", log.string(), game.path.string()});
  ASSERT_GT(p, 0);
  EXPECT_EQ(wait_exit(p), 0);
  std::string text = slurp(log);
  // A log line is the time, the kind and its values, with tabs between them. The exit line is
  // searched for without its time.
  EXPECT_NE(text.find("5000\tlimit\t5000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\texit\t0\n"), std::string::npos) << text;
}

TEST(HeadlessProcess, ASecondInstanceOnTheSameFolderEndsAtOnce) {
  qor_test::GameDir game;
  fs::path log1 = game.path / "first.log", log2 = game.path / "second.log";
  // The limit is far longer than the test needs, so the first process still holds the folder when
  // the second one starts; it ends by the kill below.
  pid_t first = spawn({kHeadless, "--ms", "2000000000", "--log", log1.string(), game.path.string()});
  ASSERT_GT(first, 0);
  // The save folder is made after the lock is taken.
  for (int i = 0; i < 600 && !fs::exists(game.path / "save"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(fs::exists(game.path / "save"));
  auto t0 = std::chrono::steady_clock::now();
  pid_t second = spawn({kHeadless, "--ms", "60000", "--log", log2.string(), game.path.string()});
  ASSERT_GT(second, 0);
  int code = wait_exit(second);
  auto took = std::chrono::steady_clock::now() - t0;
  kill(first, SIGKILL);
  wait_exit(first);
  EXPECT_EQ(code, 0);
  // This is real time, not the 60000 ms asked for with --ms: the second process must give up at
  // once.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 3000);
  // No window, no box, no limit: it ended before starting.
  EXPECT_EQ(slurp(log2), "0\texit\t0\n");
}

TEST(HeadlessProcess, BadArgumentsAreRefused) {
  qor_test::GameDir game;
  fs::path bad = game.path / "bad.input";
  std::ofstream(bad) << "10 key down NOSUCHKEY\n";
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{kHeadless}},
      {{kHeadless, "--ms", "abc", game.path.string()}},
      {{kHeadless, "--frobnicate", game.path.string()}},
      {{kHeadless, "/nonexistent/folder/for/qor"}},
      {{kHeadless, "--input", bad.string(), game.path.string()}},
  };
  for (const auto& c : cases) {
    pid_t p = spawn(c.args);
    ASSERT_GT(p, 0);
    // A refusal is exit code 2, apart from the 0 of a normal run. The cases are a missing folder
    // argument, a limit that is no number, an unknown option, a folder that does not exist and an
    // input file with an unknown key.
    EXPECT_EQ(wait_exit(p), 2) << c.args.back();
  }
}

// A copy killed in the middle of a write leaves its temporary file; the next start removes the
// engine's own stale ones and nothing else.
TEST(HeadlessProcess, StartingRemovesTheTemporaryFilesOfAKilledCopy) {
  qor_test::GameDir game;
  // A process that has ended gives a pid with no running owner. It must also be reaped before the
  // pid is used, since a zombie still holds its number.
  pid_t dead = spawn({"/bin/true"});
  ASSERT_GT(dead, 0);
  wait_exit(dead);
  const std::string d = std::to_string(dead);
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {"global.dat.tmp" + d, false},
      {"system.dat.tmp" + d + "-9abcdef0", false},
      {"global.dat.tmp1", true},  // its writer still runs
      {"memo.tmp", true},
      {"global.dat.tmp" + d + ".bak", true},
  };
  // The number after ".tmp" names the writer. Files of the dead pid go, with or without a dash and
  // a suffix; a name without a pid, or with ".bak" after it, stays.
  for (const auto& c : cases) game.Write("save/" + c.name, "x");
  pid_t p = spawn({kHeadless, "--ms", "100", game.path.string()});
  ASSERT_GT(p, 0);
  EXPECT_EQ(wait_exit(p), 0);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(game.path / "save" / c.name), c.kept) << c.name;
}
