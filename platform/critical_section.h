// The recursive lock that records its owner thread and depth, and its scope guard.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

class ICriticalSection {
 public:
  virtual ~ICriticalSection() = default;
  virtual int32_t Enter() = 0;
  virtual void Leave() = 0;
  virtual int IsOwner() = 0;
};

class CCriticalSection : public ICriticalSection {
 public:
  CCriticalSection() = default;
  // Leaves as often as the calling thread entered; a lock held by another thread is left alone.
  ~CCriticalSection() override;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  int32_t Enter() override;  // the caller's thread id
  void Leave() override;     // only the owner leaves; anyone else changes nothing
  int IsOwner() override;
  int32_t Owner() const { return m_nOwner.load(); }
  int32_t Count() const { return m_nCount; }

 private:
  std::recursive_mutex m_section;
  std::atomic<int32_t> m_nOwner{-1};
  int32_t m_nCount = 0;  // written only by the owner
};

// Leaves the lock as many times as it was entered through the guard.
class CLockGuard {
 public:
  explicit CLockGuard(ICriticalSection* lock) : m_pLock(lock) { Enter(); }
  ~CLockGuard() { ReleaseLockGuard(); }
  CLockGuard(const CLockGuard&) = delete;
  CLockGuard& operator=(const CLockGuard&) = delete;
  void Enter() {
    if (m_pLock) {
      m_pLock->Enter();
      ++m_nEntries;
    }
  }
  void ReleaseLockGuard() {
    for (; m_nEntries > 0; --m_nEntries) m_pLock->Leave();
  }

 private:
  ICriticalSection* m_pLock;
  int m_nEntries = 0;
};

namespace plat {
// A small number naming the calling thread, stable for its life.
int32_t current_thread_id();
}
