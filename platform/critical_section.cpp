#include "platform/critical_section.h"

#include <atomic>

namespace plat {

int32_t current_thread_id() {
  static std::atomic<int32_t> next{1};
  thread_local int32_t id = next.fetch_add(1);
  return id;
}

}  // namespace plat

CCriticalSection::~CCriticalSection() {
  // A held lock is released first, but only by its owner: leaving another thread's lock from
  // here would corrupt it.
  if (IsOwner()) {
    while (m_nCount > 0) Leave();
  }
}

int32_t CCriticalSection::Enter() {
  m_section.lock();
  int32_t id = plat::current_thread_id();
  m_nOwner.store(id);
  ++m_nCount;
  return id;
}

void CCriticalSection::Leave() {
  if (m_nCount == 0 || !IsOwner()) return;
  if (--m_nCount == 0) m_nOwner.store(-1);
  m_section.unlock();
}

int CCriticalSection::IsOwner() { return m_nOwner.load() == plat::current_thread_id() ? 1 : 0; }
