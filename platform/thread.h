// The worker thread base: a thread with a 2 MB stack, a manual-reset stop event and a lock.
#pragma once
#include <pthread.h>

#include <cstdint>
#include <memory>

#include "platform/critical_section.h"
#include "platform/event.h"

class IThread {
 public:
  virtual ~IThread() = default;
  virtual int Start() = 0;
  virtual void Stop() = 0;
  virtual uint32_t Run() = 0;
};

class CThread : public IThread {
 public:
  CThread() = default;
  ~CThread() override;
  int Start() override;  // 0 started, 1 failed
  void Stop() override;  // sets the stop event and waits for Run to return
  uint32_t Run() override = 0;
  bool Running() const { return m_bStarted; }

 protected:
  // Waits on the stop event for ms on the clock; true when the thread is asked to end.
  bool WaitStop(uint32_t ms);
  std::unique_ptr<plat::Event> m_pStopEvent;
  CCriticalSection m_Lock;
  uint32_t m_dwThreadId = 0;

 private:
  static void* ThreadProc(void* arg);
  pthread_t m_hThread{};
  bool m_bStarted = false;
};

namespace plat {
// Runs fn(arg) on a new thread with the given stack size; false when it could not start.
bool start_thread(pthread_t* out, size_t stack_size, void* (*fn)(void*), void* arg);
// Called by every worker thread of the platform layer as it ends (lets a virtual clock stop
// waiting for it).
void note_thread_exit();
}  // namespace plat
