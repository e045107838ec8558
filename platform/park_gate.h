// Where a worker thread stops working while its owner has parked it: nothing suspends a thread
// from outside; the thread looks at the gate at the top of each tick and, while it is closed,
// only waits out the tick. Parking and letting run are idempotent: no counts stack up.
#pragma once
#include <atomic>

namespace plat {

class ParkGate {
 public:
  void Park() { m_bParked.store(true); }
  void Unpark() { m_bParked.store(false); }
  bool Parked() const { return m_bParked.load(); }

 private:
  std::atomic<bool> m_bParked{false};
};

}  // namespace plat
