#include "platform/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/backend.h"

namespace plat {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool is_dir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str()); }

}  // namespace

std::string instance_lock_folder(std::string* why) {
  // The session's own folder: one per user, gone at log-out.
  std::string runtime = env("XDG_RUNTIME_DIR");
  if (!runtime.empty() && runtime[0] == '/' && is_dir(runtime)) return runtime;
  // Otherwise the user's cache folder, which no other user can write into.
  std::string cache = env("XDG_CACHE_HOME");
  if (cache.empty() || cache[0] != '/') {
    std::string home = env("HOME");
    if (home.empty() || home[0] != '/') {
      *why = "neither XDG_RUNTIME_DIR nor HOME names a folder";
      return "";
    }
    cache = home + "/.cache";
  }
  std::string dir = cache + "/qor";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !is_dir(dir)) {
    *why = dir + ": " + (ec ? ec.message() : "not a folder");
    return "";
  }
  ::chmod(dir.c_str(), 0700);
  return dir;
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire(const std::string& name) {
  if (m_fd >= 0) return true;
  std::string why;
  std::string dir = instance_lock_folder(&why);
  if (dir.empty()) {
    say("no single-instance lock (" + why + "): running without it");
    return true;
  }
  const std::string path = dir + "/" + name + backend().instance_suffix + ".lock";
  bool cleared = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // A file left behind that this user cannot open is nobody's lock: the folder is the user's
      // own, so it can go.
      if ((errno == EACCES || errno == EPERM || errno == ELOOP) && !cleared && ::unlink(path.c_str()) == 0) {
        cleared = true;
        continue;
      }
      say(path + ": " + std::strerror(errno) + ": running without the single-instance lock");
      return true;
    }
    // The kernel drops the lock when the holder dies, as an abandoned mutex counts as free.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) {
        say("another copy is already running (" + path + ")");
        return false;
      }
      say(path + ": " + std::strerror(e) + ": running without the single-instance lock");
      return true;
    }
    // A holder that was ending may have removed the file after it was opened here: only the file
    // that is still at the path counts.
    struct stat held, now;
    if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      m_fd = fd;
      m_path = path;
      return true;
    }
    ::close(fd);
  }
  say(path + ": keeps changing: running without the single-instance lock");
  return true;
}

void InstanceLock::Release() {
  if (m_fd < 0) return;
  // Removed while still held, so that whoever opened it meanwhile sees it gone and makes a new one.
  ::unlink(m_path.c_str());
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

}  // namespace plat
