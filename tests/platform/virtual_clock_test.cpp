#include "platform/headless/virtual_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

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

TEST(VirtualClock, ALoopSpinningOnTheTimeStillEnds) {
  plat::headless::VirtualClock vc;
  plat::set_clock(&vc);
  uint32_t start = plat::time_ms();
  while (plat::time_ms() - start < 3) {
  }
  EXPECT_GE(vc.Now(), 3u);
  plat::set_clock(nullptr);
}
