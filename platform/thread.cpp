#include "platform/thread.h"

#include "platform/clock.h"

namespace plat {

bool start_thread(pthread_t* out, size_t stack_size, void* (*fn)(void*), void* arg) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stack_size);
  int rc = pthread_create(out, &attr, fn, arg);
  pthread_attr_destroy(&attr);
  return rc == 0;
}

}  // namespace plat

CThread::~CThread() {
  // The owner stops the thread first; a forgotten one is stopped here rather than left running
  // on a dead object.
  Stop();
}

int CThread::Start() {
  if (m_bStarted) return 1;
  m_pStopEvent = std::make_unique<plat::Event>();
  m_pStopEvent->Reset();
  // Run waits on the clock between its ticks: a virtual clock waits for its first tick too.
  plat::clock().ThreadStarting();
  if (!plat::start_thread(&m_hThread, 0x200000, &CThread::ThreadProc, this)) {
    plat::clock().ThreadNotStarted();
    m_pStopEvent.reset();
    return 1;
  }
  m_bStarted = true;
  return 0;
}

void CThread::Stop() {
  if (!m_pStopEvent) return;
  m_pStopEvent->Set();
  if (m_bStarted) {
    pthread_join(m_hThread, nullptr);
    m_bStarted = false;
  }
  m_pStopEvent.reset();
}

bool CThread::WaitStop(uint32_t ms) { return m_pStopEvent->Wait(ms); }

void* CThread::ThreadProc(void* arg) {
  auto* self = static_cast<CThread*>(arg);
  self->m_dwThreadId = static_cast<uint32_t>(plat::current_thread_id());
  plat::clock().ThreadBegin();
  uint32_t rc = self->Run();
  plat::note_thread_exit();
  return reinterpret_cast<void*>(static_cast<uintptr_t>(rc));
}
