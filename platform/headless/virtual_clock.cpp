#include "platform/headless/virtual_clock.h"

#include <chrono>

#include "platform/event.h"
#include "platform/messages.h"

namespace plat::headless {
namespace {
// Set on a worker thread between being woken by an advance and blocking again.
thread_local VirtualClock* t_counted_by = nullptr;
// A loop that reads the time this often without sleeping is spinning on it; time moves on by
// 1 ms so that such a loop still ends.
constexpr uint64_t kSpinReads = 1000000;
}  // namespace

VirtualClock::VirtualClock(uint32_t start) : m_now(start), m_main(std::this_thread::get_id()) {}

uint32_t VirtualClock::Now() {
  bool spin = false;
  {
    std::lock_guard<std::mutex> lk(m_lock);
    if (std::this_thread::get_id() == m_main && ++m_idleReads >= kSpinReads) spin = true;
  }
  if (spin) AdvanceTo(static_cast<uint32_t>(m_now + 1));
  std::lock_guard<std::mutex> lk(m_lock);
  return static_cast<uint32_t>(m_now);
}

void VirtualClock::Sleep(uint32_t ms) {
  if (std::this_thread::get_id() != m_main) {
    Event never;
    WaitEvent(never, ms);
    return;
  }
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  uint64_t target;
  {
    std::lock_guard<std::mutex> lk(m_lock);
    target = m_now + ms;
  }
  AdvanceTo(static_cast<uint32_t>(target));
}

void VirtualClock::SleepUntilEvent(uint32_t ms) {
  if (ms == 0) return;
  uint64_t target;
  {
    std::lock_guard<std::mutex> lk(m_lock);
    target = m_now + ms;
  }
  AdvanceTo(static_cast<uint32_t>(target), true);
}

void VirtualClock::AdvanceTo(uint32_t target32, bool first_stop) {
  uint64_t target, start;
  {
    std::lock_guard<std::mutex> lk(m_lock);
    start = m_now;
    target = m_now + static_cast<uint32_t>(target32 - static_cast<uint32_t>(m_now));
  }
  for (;;) {
    uint64_t step = target;
    if (m_nextStop) {
      if (auto s = m_nextStop()) {
        std::lock_guard<std::mutex> lk(m_lock);
        uint64_t stop = m_now + static_cast<uint32_t>(*s - static_cast<uint32_t>(m_now));
        if (static_cast<int32_t>(*s - static_cast<uint32_t>(m_now)) > 0 && stop < step) step = stop;
      }
    }
    {
      std::unique_lock<std::mutex> lk(m_lock);
      // A thread just started runs up to its first wait at the time it was started.
      m_settled.wait_for(lk, std::chrono::seconds(5), [&] { return m_running <= 0; });
      if (m_running < 0) m_running = 0;
      for (Waiter* w : m_waiters) {
        if (w->woken) continue;
        uint64_t d = m_now + static_cast<uint32_t>(w->deadline - static_cast<uint32_t>(m_now));
        if (static_cast<int32_t>(w->deadline - static_cast<uint32_t>(m_now)) <= 0) d = m_now;
        if (d < step) step = d;
      }
      m_now = step;
      m_idleReads = 0;
      for (Waiter* w : m_waiters) {
        if (static_cast<int32_t>(static_cast<uint32_t>(m_now) - w->deadline) >= 0 && !w->woken) {
          {
            std::lock_guard<std::mutex> ek(w->ev->mutex);
            w->woken = true;
          }
          ++m_running;
          w->ev->cv.notify_all();
        }
      }
      // Each woken worker runs its tick before time moves on; a stuck one is not waited for
      // forever.
      m_settled.wait_for(lk, std::chrono::seconds(5), [&] { return m_running <= 0; });
      if (m_running < 0) m_running = 0;
    }
    if (m_onAdvance) m_onAdvance(static_cast<uint32_t>(step));
    // A stop that did not move time (a worker due now) is no reason to return yet.
    if (step >= target || (first_stop && step > start)) break;
  }
}

bool VirtualClock::WaitEvent(Event& ev, uint32_t timeout_ms) {
  Waiter w{&ev, 0};
  {
    // Blocking again and registering the next deadline happen under one lock, so the main
    // thread never moves time on between the two.
    std::lock_guard<std::mutex> lk(m_lock);
    if (t_counted_by == this) {
      t_counted_by = nullptr;
      --m_running;
      m_settled.notify_all();
    }
    if (timeout_ms != INFINITE_WAIT) {
      w.deadline = static_cast<uint32_t>(m_now) + timeout_ms;
      m_waiters.push_back(&w);
    }
  }
  if (timeout_ms == INFINITE_WAIT) {
    std::unique_lock<std::mutex> ek(ev.mutex);
    ev.cv.wait(ek, [&] { return ev.state; });
    return true;
  }
  bool set;
  {
    std::unique_lock<std::mutex> ek(ev.mutex);
    ev.cv.wait(ek, [&] { return ev.state || w.woken; });
    set = ev.state;
  }
  std::lock_guard<std::mutex> lk(m_lock);
  m_waiters.remove(&w);
  if (w.woken) {
    // The main thread counted this wake-up and waits for the worker to block again.
    t_counted_by = this;
  }
  return set;
}

void VirtualClock::ThreadExit() {
  std::lock_guard<std::mutex> lk(m_lock);
  if (t_counted_by == this) {
    t_counted_by = nullptr;
    --m_running;
    m_settled.notify_all();
  }
}

// A thread that starts runs its first tick before time moves on, as one woken by an advance does.
void VirtualClock::ThreadStarting() {
  std::lock_guard<std::mutex> lk(m_lock);
  ++m_running;
}

void VirtualClock::ThreadBegin() {
  std::lock_guard<std::mutex> lk(m_lock);
  t_counted_by = this;
}

void VirtualClock::ThreadNotStarted() {
  std::lock_guard<std::mutex> lk(m_lock);
  --m_running;
  m_settled.notify_all();
}

}  // namespace plat::headless
