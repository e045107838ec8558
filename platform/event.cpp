/*
 * Guards a flag with a mutex, wakes every waiter after releasing the lock, and leaves timed
 * waiting to the clock.
 */
#include "platform/event.h"

#include "platform/clock.h"

namespace plat {

void Event::Set() {
  {
    std::lock_guard<std::mutex> lk(mutex);
    state = true;
  }
  cv.notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> lk(mutex);
  state = false;
}

bool Event::IsSet() {
  std::lock_guard<std::mutex> lk(mutex);
  return state;
}

bool Event::Wait(uint32_t timeout_ms) { return clock().WaitEvent(*this, timeout_ms); }

}  // namespace plat
