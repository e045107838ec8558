/*
 * Keeps one callback pointer and swaps it for null before the call, so each setting runs at most
 * once.
 */
#include "platform/display_lost.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<void (*)()> g_hook{nullptr};

}  // namespace

void set_display_lost_hook(void (*hook)()) { g_hook.store(hook); }

void run_display_lost_hook() {
  if (void (*hook)() = g_hook.exchange(nullptr)) hook();
}

}  // namespace plat
