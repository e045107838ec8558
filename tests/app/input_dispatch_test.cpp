/*
 * Tests what CQorBase does with held keys and with exported files, on an application brought up by
 * AppInit in a temporary game folder. Key presses and releases are scheduled on the virtual clock,
 * and DispatchInput is then called directly; the time it took and the steps counted show whether
 * frames ran meanwhile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app_fixture.h"
#include "scene/wait_state.h"
#include "script/script_state.h"

using qor_test::Events;

namespace {

int g_steps = 0;
void CountingStep() {
  ++g_steps;
  // Keeping the gate open gives the step every pass instead of every second one.
  g_bFrameGate = 1;
}

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    ASSERT_EQ(AppInit(nullptr), 1);
    q = g_App.m_pQorBase;
    g_pfnSceneStep = &CountingStep;
    g_steps = 0;
  }
  void TearDown() override {
    g_pfnSceneStep = nullptr;
    q->Teardown();
    AppShutdown();
    // The modes are globals that outlive a test, and the tests change them, so they go back to
    // their usual values here.
    g_nMsgMode = 1;
    g_nScriptMode = 0;
  }
  void At(uint32_t ms, const std::string& what) {
    runner->Schedule(Events({std::to_string(runner->Clock().Now() + ms) + " " + what}));
  }
  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* q = nullptr;
};

}  // namespace

TEST_F(Dispatch, AHeldKeyKeepsTheGameRunningUntilItIsReleased) {
  At(0, "key down DOWN");
  At(200, "key up DOWN");
  // Events take effect as the clock moves, so the press needs this millisecond. The release is
  // then 199 ms away, the least time the dispatch may take.
  runner->Clock().Sleep(1);
  uint32_t t0 = runner->Clock().Now();
  q->DispatchInput();
  // Whole frames ran while the key was down; the dispatch returned on its release.
  EXPECT_GE(runner->Clock().Now() - t0, 199u);
  EXPECT_GT(g_steps, 50);
}

TEST_F(Dispatch, DecideDoesNothingInScriptModesZeroAndThree) {
  for (int mode : {0, 3}) {
    g_nScriptMode = mode;
    At(0, "key down RETURN");
    At(100, "key up RETURN");
    runner->Clock().Sleep(1);
    uint32_t t0 = runner->Clock().Now();
    q->DispatchInput();
    EXPECT_EQ(runner->Clock().Now(), t0) << mode;  // no wait for the release either
    // Moves past the release at 100 ms, so that the next mode starts with the key up.
    runner->Clock().Sleep(150);
  }
}

TEST_F(Dispatch, ReleasingCtrlEndsSkipWhileHeld) {
  g_nMsgMode = 4;
  At(0, "key down LCTRL");
  At(100, "key up LCTRL");
  runner->Clock().Sleep(1);
  q->DispatchInput();
  EXPECT_EQ(g_nMsgMode, 1);
}

TEST_F(Dispatch, ExportsKeepTheirFolderAndNeverOverwrite) {
  const std::string a = "first", b = "second";
  EXPECT_EQ(q->WriteBmpFile("shot01.bmp", a.data(), a.size()), 1);
  EXPECT_EQ(q->WriteBmpFile("SHOT01.BMP", b.data(), b.size()), 1);  // kept, counts as done
  // Read back under the first spelling: the second write differs only in case and must not have
  // replaced the contents.
  std::ifstream f(game.path / "save" / "bmp" / "shot01.bmp");
  std::string got((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(got, "first");
  // A name must be a plain file name: separators of either kind, an absolute path, an empty name
  // and the parent folder are all refused with 0.
  for (const char* bad : {"..\\..\\evil.bmp", "../evil.bmp", "sub\\x.bmp", "/tmp/x.bmp", "", ".."})
    EXPECT_EQ(q->WriteBmpFile(bad, a.data(), a.size()), 0) << bad;
  EXPECT_FALSE(std::filesystem::exists(game.path / "evil.bmp"));
}
