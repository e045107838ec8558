// The single-instance lock: a file held with flock for the life of the process, one per user (in
// XDG_RUNTIME_DIR, else in the user's cache folder), removed when it is released.
#pragma once
#include <string>

namespace plat {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  // False when another process holds the named lock (and says so in one line on standard error).
  // A lock that cannot be made at all is no proof of another copy: the program runs without it,
  // saying why.
  bool Acquire(const std::string& name);
  void Release();
  bool Held() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }

 private:
  int m_fd = -1;
  std::string m_path;
};

// The folder the locks live in; empty (with why) when the user has none.
std::string instance_lock_folder(std::string* why);

}  // namespace plat
