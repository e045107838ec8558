/*
 * Hands out the installed clock through an atomic pointer and falls back to the real clock while
 * none is set.
 */
#include "platform/clock.h"

#include <atomic>

#include "platform/real_clock.h"
#include "platform/thread.h"

namespace plat {
namespace {
std::atomic<IClock*> g_clock{nullptr};
}

IClock& clock() {
  IClock* c = g_clock.load(std::memory_order_acquire);
  return c ? *c : real_clock();
}

void set_clock(IClock* c) { g_clock.store(c, std::memory_order_release); }

void note_thread_exit() { clock().ThreadExit(); }

}  // namespace plat
