// Wait states and the scene runner: the timed wait, the rule by which waits end, auto mode, skip
// mode and the scene reset, on a clock the test sets.
#include <gtest/gtest.h>

#include <memory>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "scene/scene_runner.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"

namespace {

// Time stands still here until a test writes `now` or something calls Sleep, which adds exactly
// the time asked for. Elapsed times are therefore exact to the millisecond, and a test can start
// just below the 32-bit wrap.
class TestClock : public plat::IClock {
 public:
  uint32_t now = 0;
  uint32_t Now() override { return now; }
  void Sleep(uint32_t ms) override { now += ms; }
  bool WaitEvent(plat::Event&, uint32_t) override { return false; }
};

// The runner and the CQorBase are built once for the suite, while the waits live in globals that
// outlast a test. SetUp and TearDown therefore both put those globals back, so that no case starts
// from the state an earlier one left.
class WaitStateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    s_runner->Install();
    s_qor = std::make_unique<CQorBase>();
  }
  static void TearDownTestSuite() {
    // Released in the reverse order of creation, so the runner is still there while the CQorBase
    // goes.
    s_qor.reset();
    s_runner.reset();
  }
  void SetUp() override {
    plat::set_clock(&m_clock);
    g_App.m_pQorBase = s_qor.get();
    InitScriptEngine();
    ApplyDefaultSettings();
    g_nPendState = 0;
    g_nMsgMode = MSG_NORMAL;
    g_nScriptMode = 0;
  }
  void TearDown() override {
    ReleaseScriptEngine();
    g_App.m_pQorBase = nullptr;
    // SetUp does not set this one: without the line, the APP_DESTROYED left by the WaitFrames test
    // would carry over into later tests.
    g_App.m_nAppState = APP_STARTING;
    g_pfnSceneStep = nullptr;
    g_nPendState = 0;
    g_nMsgMode = MSG_NORMAL;
    ApplyDefaultSettings();
    // m_clock dies with the fixture object, so the platform must not keep its address past this
    // point.
    plat::set_clock(&s_runner->Clock());
  }
  // Puts a timed wait in place by hand. The start is read from the test clock, so set
  // `m_clock.now` before calling it.
  void StartTimer(uint32_t ms) {
    g_dwWaitStart = m_clock.now;
    g_dwWaitDuration = ms;
    g_nPendState = PND_TIMER;
  }

  TestClock m_clock;
  static inline std::unique_ptr<plat::headless::Runner> s_runner;
  static inline std::unique_ptr<CQorBase> s_qor;
};

}  // namespace

TEST_F(WaitStateTest, TheTimedWaitEndsAtItsDurationAcrossTheTickWrap) {
  // From 0xFFFFFF00, 500 ms later the tick reads 244; the unsigned difference is still 500, so the
  // wait ends. A wait of 0 ms ends on the first frame.
  struct Case {
    uint32_t start, ms, after;
    bool ended;
  } cases[] = {
      {1000, 500, 499, false}, {1000, 500, 500, true},        {0xFFFFFF00u, 500, 499, false},
      {0xFFFFFF00u, 500, 500, true}, {0xFFFFFFFFu, 1, 1, true}, {7, 0, 0, true},
  };
  for (const auto& c : cases) {
    m_clock.now = c.start;
    StartTimer(c.ms);
    m_clock.now = c.start + c.after;
    SceneFrameCallback();
    EXPECT_EQ(g_nPendState == 0, c.ended) << c.start << "+" << c.after;
    if (c.ended) {
      EXPECT_EQ(g_dwWaitStart, 0u);
      EXPECT_EQ(g_dwWaitDuration, 0u);
    }
  }
}

TEST_F(WaitStateTest, SkippingEndsALongWaitOnTheNextFrame) {
  // The clock does not move between StartTimer and the frame, so 0 of 5000 ms have passed and the
  // mode alone ends the wait.
  for (int32_t mode : {MSG_SKIPKEY, MSG_SKIP}) {
    StartTimer(5000);
    g_nMsgMode = mode;
    SceneFrameCallback();
    EXPECT_EQ(g_nPendState, 0u) << mode;
  }
  // The counter-case: MSG_PAGE is not a skipping mode, so the same timer stays pending.
  g_nMsgMode = MSG_PAGE;
  StartTimer(5000);
  SceneFrameCallback();
  EXPECT_EQ(g_nPendState, PND_TIMER);
}

TEST_F(WaitStateTest, AWaitThatEndsUnderTheBacklogLeavesTheBacklogOpen) {
  for (uint32_t s : {PND_EFFECT, PND_CLICK, PND_PROMPT, PND_MOVIE}) {
    g_nPendState = s;
    ResumeWait();
    EXPECT_EQ(g_nPendState, 0u) << s;
  }
  g_nPendState = PND_LOG;
  ResumeWait();
  EXPECT_EQ(g_nPendState, PND_LOG);
  // A timer that runs out under the backlog leaves it as it is.
  g_dwWaitStart = 0;
  g_dwWaitDuration = 10;
  m_clock.now = 100;
  SceneFrameCallback();
  EXPECT_EQ(g_nPendState, PND_LOG);
}

TEST_F(WaitStateTest, TheAutoDeadlineTakesTheLongerOfTheMinimumAndTheTextTime) {
  // The delay is max(min_sec * 1000, base_sec * 1000 + chars * ms_per_char). For 10 characters the
  // text time is 1500, so the minimum of 2000 wins; for 40 it is 3000 and beats it.
  struct Case {
    int32_t chars, ms_per_char, base_sec, min_sec;
    uint32_t delay;
  } cases[] = {
      {10, 50, 1, 2, 2000}, {40, 50, 1, 2, 3000}, {0, 50, 1, 0, 1000}, {100, 200, 4, 0, 24000},
  };
  for (const auto& c : cases) {
    // 4096 ms before the wrap, so the 24000 ms case gives a deadline of 19904, past it.
    m_clock.now = 0xFFFFF000u;
    g_nAutoMsPerChar = c.ms_per_char;
    g_nAutoBaseSec = c.base_sec;
    g_nAutoMinSec = c.min_sec;
    SetAutoDeadline(c.chars);
    EXPECT_EQ(g_dwAutoDeadline, 0xFFFFF000u + c.delay) << c.chars;
    EXPECT_EQ(g_nAutoChars, c.chars);
  }
}

TEST_F(WaitStateTest, AutoModeClicksAtTheDeadlineOfALineOrPageWait) {
  // The deadline lies 2000 ms after a start 1024 ms before the wrap, at tick 976. The no-delay
  // flag makes it due at once, and PND_CLICK is left alone even in auto mode.
  struct Case {
    int32_t auto_mode, no_delay;
    uint32_t state, after;
    bool used;
  } cases[] = {
      {1, 0, PND_PROMPT, 1999, false}, {1, 0, PND_PROMPT, 2000, true}, {1, 0, PND_FPROMPT, 2500, true},
      {1, 1, PND_PROMPT, 0, true},     {0, 0, PND_PROMPT, 9000, false}, {1, 0, PND_CLICK, 9000, false},
  };
  for (const auto& c : cases) {
    m_clock.now = 0xFFFFFC00u;
    g_nAutoMinSec = 2;
    SetAutoDeadline(1);
    g_bAutoMode = c.auto_mode;
    g_bAutoNoDelay = c.no_delay;
    g_nPendState = c.state;
    m_clock.now += c.after;
    SceneFrameCallback();
    // A deadline of 0 means it has been used up; 976 was set, so zero can come only from the frame
    // callback.
    EXPECT_EQ(g_dwAutoDeadline == 0, c.used) << c.state << " after " << c.after;
  }
}

TEST_F(WaitStateTest, SkipWaitEndsClickAndLineWaitsAndQueuesThePageClear) {
  // PND_FPROMPT stays pending, unlike PND_PROMPT; effects and selections are not touched.
  struct Case {
    uint32_t before, after;
  } cases[] = {
      {PND_CLICK, 0}, {PND_PROMPT, 0}, {PND_FPROMPT, PND_FPROMPT}, {PND_EFFECT, PND_EFFECT}, {PND_SLCT, PND_SLCT},
  };
  for (const auto& c : cases) {
    g_nPendState = c.before;
    SkipWait();
    EXPECT_EQ(g_nPendState, c.after) << c.before;
  }
}

TEST_F(WaitStateTest, ToggleSkipMode) {
  // Switching skip off keeps the pending wait, while switching it on ends a click or line wait.
  // Under PND_SLCT and PND_LOG the toggle is refused, and both mode and state stay.
  struct Case {
    int32_t mode;
    uint32_t state;
    int32_t mode_after;
    uint32_t state_after;
  } cases[] = {
      {MSG_SKIP, PND_CLICK, MSG_NORMAL, PND_CLICK},  {MSG_NORMAL, PND_SLCT, MSG_NORMAL, PND_SLCT},
      {MSG_NORMAL, PND_LOG, MSG_NORMAL, PND_LOG},    {MSG_NORMAL, PND_CLICK, MSG_SKIP, 0},
      {MSG_NORMAL, PND_PROMPT, MSG_SKIP, 0},         {MSG_PAGE, 0, MSG_SKIP, 0},
  };
  for (const auto& c : cases) {
    g_nMsgMode = c.mode;
    g_nPendState = c.state;
    ToggleSkipMode();
    EXPECT_EQ(g_nMsgMode, c.mode_after) << c.mode << "/" << c.state;
    EXPECT_EQ(g_nPendState, c.state_after) << c.mode << "/" << c.state;
  }
}

TEST_F(WaitStateTest, TheResetCallbackStartsTheSceneOverAndInstallsTheFrameCallback) {
  for (int32_t script_mode : {0, 1}) {
    g_nScriptMode = script_mode;
    g_nMsgMode = MSG_SKIP;
    g_nPendState = PND_MOVIE;
    g_nCmdIndex = 12;
    g_nBracketDepth = 2;
    g_nAutoChars = 9;
    g_szVoiceName = "cv";
    // Both flags start at 0, so a 1 afterwards must come from the callback; in script mode 1 they
    // stay 0.
    s_qor->m_bSaveEnabled = s_qor->m_bLoadEnabled = 0;
    // Called through the pointer, as the callback replaces that same pointer while it runs.
    g_pfnSceneStep = SceneResetCallback;
    g_pfnSceneStep();
    EXPECT_EQ(g_pfnSceneStep, &SceneFrameCallback);
    EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
    EXPECT_EQ(g_nPendState, 0u);
    EXPECT_EQ(g_nCmdIndex, -1);
    EXPECT_EQ(g_nBracketDepth, 0);
    EXPECT_EQ(g_nAutoChars, 0);
    EXPECT_TRUE(g_szVoiceName.empty());
    EXPECT_EQ(s_qor->m_bSaveEnabled, script_mode == 0 ? 1 : 0);
    EXPECT_EQ(s_qor->m_bLoadEnabled, script_mode == 0 ? 1 : 0);
  }
}

TEST_F(WaitStateTest, WaitFramesWaitsAtLeastFifteenMillisecondsAStep) {
  // Time moves only through Sleep, so the 45 ms checked below are three steps of at least 15. The
  // result is the number of steps waited, 0 for a zero or negative count.
  m_clock.now = 100;
  EXPECT_EQ(WaitFrames(3), 3);
  EXPECT_GE(m_clock.now - 100, 45u);
  EXPECT_EQ(WaitFrames(0), 0);
  EXPECT_EQ(WaitFrames(-2), 0);
  g_App.m_nAppState = APP_DESTROYED;
  EXPECT_EQ(WaitFrames(5), 0) << "the program is ending";
}
