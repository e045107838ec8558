// The machine's monotonic clock in milliseconds.
#pragma once
#include "platform/clock.h"

namespace plat {

class RealClock : public IClock {
 public:
  uint32_t Now() override;
  void Sleep(uint32_t ms) override;
  bool WaitEvent(Event& ev, uint32_t timeout_ms) override;
};

RealClock& real_clock();

}  // namespace plat
