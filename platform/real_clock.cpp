/*
 * Serves time, sleeps and event waits from the standard library's steady clock and condition
 * variables.
 */
#include "platform/real_clock.h"

#include <chrono>
#include <thread>

#include "platform/event.h"
#include "platform/messages.h"

namespace plat {

uint32_t RealClock::Now() {
  using namespace std::chrono;
  // The cast wraps after about 49.7 days, so elapsed time has to be an unsigned difference of two
  // readings.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::Sleep(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool RealClock::WaitEvent(Event& ev, uint32_t timeout_ms) {
  std::unique_lock<std::mutex> lk(ev.mutex);
  if (timeout_ms == INFINITE_WAIT) {
    ev.cv.wait(lk, [&] { return ev.state; });
    return true;
  }
  // An early wake-up with the state unset goes on waiting for the time left; on timeout the result
  // is the state itself.
  return ev.cv.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return ev.state; });
}

RealClock& real_clock() {
  // Never destroyed: a thread still running while the process exits reads the time through it.
  static RealClock* c = new RealClock;
  return *c;
}

}  // namespace plat
