/*
 * Drives CQorBase::Frame() by hand on the headless platform and counts how often the scene step
 * runs in each call. The fixture installs TestStep as the global step pointer, so a test shapes
 * the step through g_step and reads the count from g_steps. The steps answer back through globals:
 * the frame gate, the repeat and abort flags, and the application state. SetUp puts these in a
 * known state, since the globals outlive the fixture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/headless/headless.h"

namespace {

// The scene step of a test: what it does is set per test.
std::function<void()> g_step;
int g_steps = 0;
void TestStep() {
  ++g_steps;
  if (g_step) g_step();
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    qor = std::make_unique<CQorBase>();
    g_App.m_pQorBase = qor.get();
    g_App.m_nAppState = APP_ACTIVE;
    g_pfnSceneStep = &TestStep;
    g_bFrameGate = 0;
    g_steps = 0;
    g_step = nullptr;
  }
  void TearDown() override {
    // The globals are cleared here, before the members are destroyed, because m_pQorBase is a raw
    // pointer to the object that qor owns.
    g_pfnSceneStep = nullptr;
    g_App.m_pQorBase = nullptr;
    g_App.m_nAppState = APP_STARTING;
    g_step = nullptr;
  }
  std::unique_ptr<plat::headless::Runner> runner;
  std::unique_ptr<CQorBase> qor;
};

}  // namespace

TEST_F(FrameTest, TheFirstPassRunsNoStepAndAWaitingScriptGetsEverySecondPass) {
  // A waiting script: the callback does nothing and never sets the gate.
  std::vector<int> per_pass;
  for (int i = 0; i < 6; ++i) {
    int before = g_steps;
    qor->Frame();
    per_pass.push_back(g_steps - before);
  }
  EXPECT_EQ(per_pass, (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(FrameTest, ARunningScriptGetsEveryPass) {
  g_step = [] { g_bFrameGate = 1; };  // as every script line does
  std::vector<int> per_pass;
  for (int i = 0; i < 5; ++i) {
    int before = g_steps;
    qor->Frame();
    per_pass.push_back(g_steps - before);
  }
  EXPECT_EQ(per_pass, (std::vector<int>{0, 1, 1, 1, 1}));
}

TEST_F(FrameTest, RepeatedStepsStopOnAbortOnQuittingAndAtTheRunawayBound) {
  struct Case {
    const char* what;
    std::function<void()> step;
    int expected;
  } cases[] = {
      {"three repeats", [] { if (g_steps < 3) g_App.m_pQorBase->m_bRepeatStep = 1; }, 3},
      {"abort", [] { g_App.m_pQorBase->m_bRepeatStep = 1; g_App.m_pQorBase->m_bAbortStep = 1; }, 1},
      {"quitting", [] { g_App.m_pQorBase->m_bRepeatStep = 1; g_App.m_nAppState = APP_QUITTING; }, 1},
      {"destroyed", [] { g_App.m_pQorBase->m_bRepeatStep = 1; g_App.m_nAppState = APP_DESTROYED; }, 1},
      {"runaway", [] { g_App.m_pQorBase->m_bRepeatStep = 1; }, CQorBase::kMaxStepsPerFrame},
  };
  for (const auto& c : cases) {
    g_steps = 0;
    g_App.m_nAppState = APP_ACTIVE;
    g_step = c.step;
    // Opened by hand so that the single Frame() below runs steps; with the gate at 0 the first
    // pass would run none.
    g_bFrameGate = 1;
    qor->Frame();
    // TestStep counts before it calls g_step, so in "three repeats" the steps see 1, 2 and 3; the
    // first two ask for another and the third does not, which makes 3.
    EXPECT_EQ(g_steps, c.expected) << c.what;
    EXPECT_EQ(qor->m_bAbortStep, 0) << c.what;
    EXPECT_EQ(qor->m_bRepeatStep, 0) << c.what;
  }
  // A runaway loop goes on in the next frame.
  g_App.m_nAppState = APP_ACTIVE;
  EXPECT_EQ(g_bFrameGate, 1);
  g_steps = 0;
  qor->Frame();
  EXPECT_EQ(g_steps, CQorBase::kMaxStepsPerFrame);
}

TEST_F(FrameTest, RefreshRunsOnTheFirstFullFrameThirtyThreeMillisecondsAfterTheLast) {
  g_step = [] { g_bFrameGate = 1; };
  qor->Frame();  // the gate opens
  auto& clock = runner->Clock();
  clock.Sleep(100);
  qor->Frame();
  // The stored tick shows whether a refresh ran: it is 100 after this frame, still 100 at 132, and
  // 133 once 33 ms have passed.
  uint32_t first = qor->m_dwLastTick33;
  EXPECT_EQ(first, 100u);
  clock.Sleep(32);
  qor->Frame();
  EXPECT_EQ(qor->m_dwLastTick33, first);  // 32 ms: no refresh
  clock.Sleep(1);
  qor->Frame();
  EXPECT_EQ(qor->m_dwLastTick33, first + 33);
}
