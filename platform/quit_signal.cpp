#include "platform/quit_signal.h"

#include <signal.h>

namespace plat {
namespace {

volatile sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void set_action(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  for (int s : kSignals) sigaction(s, &sa, nullptr);
}

void on_signal(int) {
  g_received = 1;
  // A program stuck where its pump is never reached still ends on the next signal.
  set_action(SIG_DFL);
}

}  // namespace

void install_quit_signals() { set_action(on_signal); }

bool quit_signal_received() { return g_received != 0; }

}  // namespace plat
