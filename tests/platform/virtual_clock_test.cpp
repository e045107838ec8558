#include "platform/headless/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/event.h"

TEST(VirtualClock, SleepAdvancesAndStopsAtEveryRequestedTime) {
  plat::headless::VirtualClock vc;
  std::vector<uint32_t> seen;
  std::vector<uint32_t> stops = {5, 12, 12, 40};
  size_t next = 0;
  vc.SetNextStop([&]() -> std::optional<uint32_t> {
    while (next < stops.size() && stops[next] <= vc.Now()) ++next;
    if (next < stops.size()) return stops[next];
    return std::nullopt;
  });
  vc.SetOnAdvance([&](uint32_t now) { seen.push_back(now); });
  vc.Sleep(30);
  EXPECT_EQ(vc.Now(), 30u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{5, 12, 30}));
  vc.Sleep(0);
  EXPECT_EQ(vc.Now(), 30u);
}

TEST(VirtualClock, DeadlinesCompareAcrossTheWrap) {
  EXPECT_TRUE(plat::time_reached(5, 0xFFFFFFF0u));
  EXPECT_FALSE(plat::time_reached(0xFFFFFFF0u, 5));
  plat::headless::VirtualClock vc(0xFFFFFFF0u);
  vc.Sleep(0x20);
  EXPECT_EQ(vc.Now(), 0x10u);
}

TEST(VirtualClock, AnAdvanceAcrossTheWrapStopsAtEachTimeInItsOwnTurn) {
  // One advance from 0xFFFFFFF0 to 0x10 with scripted stops and a worker's deadline on both sides
  // of the wrap; whichever comes first after the wrap must not carry the others along.
  struct Case {
    std::vector<uint32_t> stops;
    uint32_t wait;  // the worker's time-out, from 0xFFFFFFF0
    uint32_t woke;
  } cases[] = {
      {{0xFFFFFFF8u, 0x4}, 0x18, 0x8},
      {{0xFFFFFFF8u, 0x8}, 0x14, 0x4},
  };
  for (const Case& c : cases) {
    plat::headless::VirtualClock vc(0xFFFFFFF0u);
    std::atomic<bool> waiting{false};
    std::atomic<uint32_t> woke_at{0};
    plat::Event give_up;
    std::thread worker([&] {
      waiting = true;
      vc.WaitEvent(give_up, c.wait);
      woke_at = vc.Now();
      vc.ThreadExit();
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // until it is parked on its wait
    size_t next = 0;
    vc.SetNextStop([&]() -> std::optional<uint32_t> {
      while (next < c.stops.size() && plat::time_reached(vc.Now(), c.stops[next])) ++next;
      if (next < c.stops.size()) return c.stops[next];
      return std::nullopt;
    });
    std::vector<uint32_t> seen;
    vc.SetOnAdvance([&](uint32_t now) { seen.push_back(now); });
    vc.Sleep(0x20);
    give_up.Set();  // a worker still waiting has missed its time: it fails below instead of hanging
    worker.join();
    EXPECT_EQ(seen, (std::vector<uint32_t>{0xFFFFFFF8u, 0x4, 0x8, 0x10})) << c.woke;
    EXPECT_EQ(woke_at.load(), c.woke);
    EXPECT_EQ(vc.Now(), 0x10u);
  }
}

TEST(VirtualClock, ALoopSpinningOnTheTimeStillEnds) {
  plat::headless::VirtualClock vc;
  plat::set_clock(&vc);
  uint32_t start = plat::time_ms();
  while (plat::time_ms() - start < 3) {
  }
  EXPECT_GE(vc.Now(), 3u);
  plat::set_clock(nullptr);
}
