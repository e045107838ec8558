// The fixture of the save-slot tests: the slot game in a folder of its own, removed when the
// test passed, and the engine that plays it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include "scene/wait_state.h"
#include "slot_game.h"

namespace slot_test {

class SlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qor-saves-XXXXXX";
    dir = mkdtemp(tmpl);
    WriteGame(dir);
  }
  void TearDown() override {
    engine.reset();
    if (!HasFailure()) fs::remove_all(dir);
  }
  // The game played up to the subroutine's page, where it waits for the page turn.
  void PlayToTheSubText() {
    engine = std::make_unique<Engine>(dir);
    ASSERT_TRUE(engine->Start(Clicks({kClickFirstText})));
    engine->Frames(kAtSubText);
    ASSERT_EQ(g_nPendState, PND_FPROMPT);
  }

  fs::path dir;
  std::unique_ptr<Engine> engine;
};

}  // namespace slot_test
