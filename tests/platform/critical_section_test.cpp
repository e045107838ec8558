#include "platform/critical_section.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CriticalSection, OwnerAndDepthFollowEnterAndLeave) {
  CCriticalSection cs;
  EXPECT_EQ(cs.Owner(), -1);
  int32_t id = cs.Enter();
  cs.Enter();
  cs.Enter();
  EXPECT_EQ(cs.Count(), 3);
  EXPECT_EQ(cs.Owner(), id);
  cs.Leave();
  cs.Leave();
  EXPECT_TRUE(cs.IsOwner());
  EXPECT_EQ(cs.Count(), 1);
  cs.Leave();
  EXPECT_FALSE(cs.IsOwner());
  EXPECT_EQ(cs.Owner(), -1);
  // Leaving a free lock changes nothing.
  cs.Leave();
  EXPECT_EQ(cs.Count(), 0);
  EXPECT_EQ(cs.Owner(), -1);
}

TEST(CriticalSection, OtherThreadsAreNotOwnersAndCannotLeave) {
  CCriticalSection cs;
  cs.Enter();
  bool other_owner = true;
  std::thread t([&] {
    other_owner = cs.IsOwner();
    cs.Leave();  // not the owner: must not release
  });
  t.join();
  EXPECT_FALSE(other_owner);
  EXPECT_TRUE(cs.IsOwner());
  EXPECT_EQ(cs.Count(), 1);
  cs.Leave();

  // A second thread waits until the owner has left as often as it entered.
  cs.Enter();
  cs.Enter();
  bool got = false;
  std::thread u([&] {
    cs.Enter();
    got = true;
    cs.Leave();
  });
  cs.Leave();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(got);
  cs.Leave();
  u.join();
  EXPECT_TRUE(got);
}

TEST(CriticalSection, DestroyingAHeldLockReleasesItFirst) {
  auto* cs = new CCriticalSection;
  cs->Enter();
  cs->Enter();
  delete cs;  // a held std::recursive_mutex must not be destroyed (libc++ and ThreadSanitizer stop on it)
  SUCCEED();
}

TEST(LockGuard, LeavesAsOftenAsItEntered) {
  CCriticalSection cs;
  {
    CLockGuard g(&cs);
    g.Enter();
    EXPECT_EQ(cs.Count(), 2);
  }
  EXPECT_EQ(cs.Count(), 0);
  EXPECT_EQ(cs.Owner(), -1);
}
