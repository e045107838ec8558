#include "app/core/win_hook_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Recorder : IWinHook {
  Recorder(std::string* log, char name, int32_t result) : log(log), name(name), result(result) {}
  int32_t OnMessage(HWND, uint32_t, uintptr_t, intptr_t) override {
    *log += name;
    if (on_message) on_message();
    return result;
  }
  std::string* log;
  char name;
  int32_t result;
  std::function<void()> on_message;
};

}  // namespace

TEST(HookList, WalksInOrderAndTheFirstNonZeroResultEndsIt) {
  struct Case {
    int32_t a, b, c;
    const char* walked;
    int32_t result;
  } cases[] = {
      {0, 0, 0, "abc", 0},
      {0, 1, 0, "ab", 1},
      {0, 0, -1, "abc", -1},
      {7, 0, 0, "a", 7},
  };
  for (const auto& c : cases) {
    std::string log;
    Recorder a(&log, 'a', c.a), b(&log, 'b', c.b), cc(&log, 'c', c.c);
    CWinHookList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&cc);
    EXPECT_EQ(list.Dispatch(nullptr, 1, 0, 0), c.result);
    EXPECT_EQ(log, c.walked);
  }
}

TEST(HookList, DuplicatesSeeEachMessageTwiceAndOneRemoveTakesBoth) {
  std::string log;
  Recorder a(&log, 'a', 0), b(&log, 'b', 0);
  CWinHookList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  list.Dispatch(nullptr, 1, 0, 0);
  EXPECT_EQ(log, "aba");
  list.Remove(&a);
  log.clear();
  list.Dispatch(nullptr, 1, 0, 0);
  EXPECT_EQ(log, "b");
}

TEST(HookList, HooksMayAddAndRemoveHooksDuringTheWalk) {
  std::string log;
  CWinHookList list;
  Recorder a(&log, 'a', 0), b(&log, 'b', 0), screen(&log, 's', 0);
  // A hook that opens a "screen" (adds it, dispatches a nested message, removes it again) and
  // then removes the hook after itself.
  a.on_message = [&] {
    if (log.size() == 1) {
      list.Add(&screen);
      list.Dispatch(nullptr, 2, 0, 0);
      list.Remove(&screen);
      list.Remove(&b);
    }
  };
  list.Add(&a);
  list.Add(&b);
  list.Dispatch(nullptr, 1, 0, 0);
  // The nested walk saw a, b and the screen; the outer walk went on without the removed b.
  EXPECT_EQ(log, "aabs");
  EXPECT_EQ(list.Hooks().size(), 1u);
}
