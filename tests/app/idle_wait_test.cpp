// The main loop sleeps through the passes of a wait instead of waking every millisecond, and the
// game cannot tell: each wait below ends at the same millisecond, with the same log, either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_init.h"
#include "app/core/idle_wait.h"
#include "app_fixture.h"
#include "platform/cp932.h"

using qor_test::Events;
using qor_test::GameDir;

namespace {

struct Played {
  std::vector<std::string> log;
  int passes = 0;
};

Played play(const std::string& script_utf8, const std::vector<std::string>& input, uint32_t ms, bool idle_wait) {
  GameDir game;
  std::string text;
  for (char c : script_utf8) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  game.Write("txt/START.TXT", plat::utf8_to_sjis(text));
  plat::headless::Config c;
  c.limit_ms = ms;
  plat::headless::Runner r(c);
  r.Schedule(Events(input));
  r.Install();
  g_bIdleWait = idle_wait ? 1 : 0;
  QorMain();
  g_bIdleWait = 1;
  return Played{r.LogLines(), r.PumpCount()};
}

TEST(IdleWait, WaitsEndAtTheSameMillisecondAsWithThePacing) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> input;
  } cases[] = {
      // Deadlines of both parities against the frame gate, and one right after a refresh.
      {"timed waits", "::START\n\nwait(1234)\ntitle(\"a\")\nwait(1233)\ntitle(\"b\")\nwait(34)\ntitle(\"c\")\npause\n", {}},
      {"a click wait", "::START\n\npause\ntitle(\"clicked\")\npause\n", {"1500 button left down", "1550 button left up"}},
      {"a key and the wheel", "::START\n\npause\ntitle(\"pressed\")\npause\n",
       {"900 wheel 1", "1711 key down RETURN", "1790 key up RETURN"}},
  };
  for (const Case& c : cases) {
    const Played blocking = play(c.script, c.input, 4000, true);
    const Played pacing = play(c.script, c.input, 4000, false);
    EXPECT_EQ(blocking.log, pacing.log) << c.what;
    // Four seconds of 1-ms passes; the wait sleeps through most of them.
    EXPECT_GT(pacing.passes, 3500) << c.what;
    EXPECT_LT(blocking.passes, pacing.passes / 4) << c.what;
  }
}

// A script that never waits keeps every pass: nothing may be slept through while lines run.
TEST(IdleWait, RunningLinesAreNeverSleptThrough) {
  const char* busy = "::START\n\nvar %n\n^wh(%n<100000000)\n%n+=1\nwait(0)\n^endw\n";
  const Played blocking = play(busy, {}, 1500, true);
  const Played pacing = play(busy, {}, 1500, false);
  EXPECT_EQ(blocking.passes, pacing.passes);
}

}  // namespace
