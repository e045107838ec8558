// The single-instance lock: one copy per user, never refused by a file nobody holds, and nothing
// left behind.
#include "platform/instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/platform/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "_Q_O_R_Z_A_";

}  // namespace

TEST(InstanceLock, OneCopyPerRuntimeFolderAndNothingLeftBehind) {
  TempDir a, b;
  setenv("XDG_RUNTIME_DIR", a.path.c_str(), 1);
  plat::InstanceLock first, second;
  ASSERT_TRUE(first.Acquire(kName));
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(fs::path(first.Path()).parent_path(), a.path);
  EXPECT_FALSE(second.Acquire(kName)) << "a second copy of the same user";
  EXPECT_FALSE(second.Held());

  // Another user (another session's runtime folder) is not held back by the first one's copy.
  setenv("XDG_RUNTIME_DIR", b.path.c_str(), 1);
  plat::InstanceLock other;
  EXPECT_TRUE(other.Acquire(kName));
  EXPECT_TRUE(other.Held());

  first.Release();
  other.Release();
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(b.Count(), 0u);
  setenv("XDG_RUNTIME_DIR", a.path.c_str(), 1);
  EXPECT_TRUE(second.Acquire(kName)) << "free again once the first copy has ended";
}

TEST(InstanceLock, AFileLeftByADeadCopyIsNoLock) {
  TempDir run;
  setenv("XDG_RUNTIME_DIR", run.path.c_str(), 1);
  // A copy that took the lock and was killed leaves its file behind.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::InstanceLock lock;
    if (!lock.Acquire(kName)) _exit(1);
    raise(SIGKILL);
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not take the lock";
  ASSERT_EQ(run.Count(), 1u);
  plat::InstanceLock lock;
  EXPECT_TRUE(lock.Acquire(kName));
  EXPECT_TRUE(lock.Held());
  lock.Release();
  EXPECT_EQ(run.Count(), 0u);

  // A leftover this user cannot even open (made by another program, or unreadable) is no lock
  // either: the folder is the user's own.
  const fs::path left = run.path / (std::string(kName) + ".lock");
  std::ofstream(left) << "";
  chmod(left.c_str(), 0);
  EXPECT_TRUE(lock.Acquire(kName));
  EXPECT_TRUE(lock.Held());
}

TEST(InstanceLock, WithoutARuntimeFolderTheUsersCacheFolderHoldsIt) {
  TempDir home;
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_CACHE_HOME");
  setenv("HOME", home.path.c_str(), 1);
  plat::InstanceLock first, second;
  ASSERT_TRUE(first.Acquire(kName));
  EXPECT_EQ(fs::path(first.Path()).parent_path(), home.path / ".cache" / "qor");
  EXPECT_EQ(fs::status(home.path / ".cache" / "qor").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_FALSE(second.Acquire(kName));
  first.Release();
  EXPECT_TRUE(fs::is_empty(home.path / ".cache" / "qor"));
}
