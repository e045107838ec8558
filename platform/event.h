// A manual-reset event. Waits with a time-out go through the clock, so they follow virtual time
// in headless runs.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

class Event {
 public:
  void Set();
  void Reset();
  bool IsSet();
  // True when the event is set, false when timeout_ms ran out first.
  bool Wait(uint32_t timeout_ms);

  // For clocks: the event's own lock and condition.
  std::mutex mutex;
  std::condition_variable cv;
  bool state = false;
};

}  // namespace plat
