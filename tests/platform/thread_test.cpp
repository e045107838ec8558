/*
 * Runs a worker whose loop counts a tick, then waits up to 33 ms for a stop, and checks starting,
 * stopping and timing from outside. The clock is installed before Start: real time in the first
 * test, one advanced by hand in the last. That clock is a local of the test, so it is uninstalled
 * only after Stop.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/headless/virtual_clock.h"
#include "platform/real_clock.h"

namespace {

class Ticker : public CThread {
 public:
  uint32_t Run() override {
    do {
      m_Lock.Enter();
      ticks.fetch_add(1);
      m_Lock.Leave();
    } while (!WaitStop(33));
    finished = true;
    return 0;
  }
  std::atomic<int> ticks{0};
  std::atomic<bool> finished{false};
};

}  // namespace

TEST(Thread, StopReturnsOnlyAfterRunReturned) {
  plat::set_clock(&plat::real_clock());
  Ticker t;
  ASSERT_EQ(t.Start(), 0);
  EXPECT_EQ(t.Start(), 1);  // already running
  t.Stop();
  EXPECT_TRUE(t.finished);
  EXPECT_GE(t.ticks.load(), 1);
  t.Stop();  // a second stop does nothing
}

TEST(Thread, StopWithoutStartDoesNothing) {
  Ticker t;
  t.Stop();
  EXPECT_FALSE(t.finished);
}

TEST(Thread, WorkerTicksFollowTheVirtualClockExactly) {
  plat::headless::VirtualClock vc;
  plat::set_clock(&vc);
  Ticker t;
  ASSERT_EQ(t.Start(), 0);
  // The worker's first tick runs at once; wait until it is parked on its stop event.
  while (t.ticks.load() < 1) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int step = 0; step < 10; ++step) vc.Sleep(33);
  // One tick at time 0 plus ten steps of 33 ms make 11.
  EXPECT_EQ(t.ticks.load(), 11);
  vc.Sleep(32);
  EXPECT_EQ(t.ticks.load(), 11);
  vc.Sleep(1);
  EXPECT_EQ(t.ticks.load(), 12);
  EXPECT_EQ(vc.Now(), 33u * 11);
  t.Stop();
  EXPECT_TRUE(t.finished);
  plat::set_clock(nullptr);
}
