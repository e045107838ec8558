// Virtual milliseconds for headless runs. Sleeping on the main thread advances time; workers
// that wait with a time-out are woken in order of their deadlines, and the main thread waits
// until each woken worker blocks again, so every run sees the same interleaving of ticks.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/clock.h"

namespace plat::headless {

class VirtualClock : public IClock {
 public:
  explicit VirtualClock(uint32_t start = 0);
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
  bool WaitEvent(Event& ev, uint32_t timeout_ms) override;
  void ThreadExit() override;
  void ThreadStarting() override;
  void ThreadBegin() override;
  void ThreadNotStarted() override;
  // As Sleep on the main thread, but time stops at the first thing that happens before the
  // end: a scripted stop or a worker's deadline.
  void SleepUntilEvent(uint32_t ms);

  // Called after time moved on, on the main thread, with the new time.
  void SetOnAdvance(std::function<void(uint32_t)> fn) { m_onAdvance = std::move(fn); }
  // The next time the runner needs to stop at (scripted input), if any.
  void SetNextStop(std::function<std::optional<uint32_t>()> fn) { m_nextStop = std::move(fn); }
  // The thread whose sleeps advance time (the one that made the clock by default).
  void SetMainThread(std::thread::id id) { m_main = id; }

 private:
  struct Waiter {
    Event* ev;
    uint32_t deadline;
    bool woken = false;
  };
  void AdvanceTo(uint32_t target, bool first_stop = false);

  std::mutex m_lock;
  std::condition_variable m_settled;
  uint64_t m_now;  // 64-bit inside, so ordering never wraps; readers see the low 32 bits
  std::list<Waiter*> m_waiters;
  int m_running = 0;
  uint64_t m_idleReads = 0;
  std::thread::id m_main;
  std::function<void(uint32_t)> m_onAdvance;
  std::function<std::optional<uint32_t>()> m_nextStop;
};

}  // namespace plat::headless
