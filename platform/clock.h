// The one time source of the program. Every time reading and every sleep goes through here;
// the headless backend's clock is virtual and sleeping advances it.
#pragma once
#include <cstdint>

namespace plat {

class Event;

class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint32_t Now() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  // Waits until the event is set or timeout_ms (INFINITE_WAIT: no limit) have passed on this
  // clock; true when the event was set.
  virtual bool WaitEvent(Event& ev, uint32_t timeout_ms) = 0;
  // The timer's finest period in milliseconds.
  virtual uint32_t MinPeriod() { return 1; }
  // A worker thread is ending (a virtual clock stops waiting for it).
  virtual void ThreadExit() {}
  // A worker thread that waits on this clock is about to start (a virtual clock lets no time
  // pass until it first waits), has begun (called on it), or could not be started after all.
  virtual void ThreadStarting() {}
  virtual void ThreadBegin() {}
  virtual void ThreadNotStarted() {}
};

IClock& clock();
void set_clock(IClock* c);

inline uint32_t time_ms() { return clock().Now(); }
inline void sleep_ms(uint32_t ms) { clock().Sleep(ms); }

// True once (int32_t)(now - deadline) >= 0: the wrap-safe "deadline reached".
inline bool time_reached(uint32_t now, uint32_t deadline) {
  return static_cast<int32_t>(now - deadline) >= 0;
}

}  // namespace plat
