// A game saved inside a subroutine, then changed, then loaded back in the same run: the state a
// slot keeps comes back whole, the picture is the one saved, the subroutine returns to its caller
// and the music and the ambient loop play again while the effect does not.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/slot_requests.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "slot_game.h"
#include "sound/seams.h"

namespace {

using namespace slot_test;

class SaveLoad : public ::testing::Test {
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
  void Play(std::initializer_list<uint32_t> clicks, uint32_t until) {
    engine = std::make_unique<Engine>(dir);
    ASSERT_TRUE(engine->Start(Clicks(clicks)));
    engine->Frames(until);
  }
  // The sounds the scene asked for, when the sound commands did not (no player in the build).
  static void AskForTheScenesSounds() {
    if (g_szBgmName.empty()) PlaySoundFile(0, "bgm01", "bgm", 0);
    if (g_szEnvName.empty()) PlaySoundFile(0, "env01", "env", 0);
    if (g_szSeName.empty()) PlaySoundFile(0, "se01", "se", 0);
  }

  fs::path dir;
  std::unique_ptr<Engine> engine;
};

// What a slot keeps of a game that may differ after a load: the text at the text start (the
// typing goes on from the cursor) and the windows' opacity (the setting's, not the file's).
std::vector<uint8_t> Comparable(SavedGame g) {
  g.shown_text.clear();
  for (SavedWindow& w : g.windows) w.opacity = 0;
  std::vector<uint8_t> out;
  BuildSlotData(g, out);
  return out;
}

TEST_F(SaveLoad, AGameSavedInASubroutineComesBackWhole) {
  Play({kClickFirstText}, kAtSubText);
  ASSERT_EQ(g_nPendState, PND_FPROMPT);
  ASSERT_EQ(g_RootContext.m_szFile, "SUB");
  AskForTheScenesSounds();
  const SavedGame saved = GatherSavedGame();
  const Snapshot at_save = Snapshot::Take();
  const size_t before = engine->LogSize();
  SaveSlotRequest(1);
  EXPECT_EQ(engine->Log("file", before),
            (std::vector<std::string>{"save/file02c.dat\t705600", "save/file02.dat\t" +
                                          std::to_string(fs::file_size(dir / "save" / "file02.dat")),
                                      "save/global.dat\t" + std::to_string(fs::file_size(dir / "save" / "global.dat")),
                                      "save/readal.dat\t" + std::to_string(fs::file_size(dir / "save" / "readal.dat"))}));

  // The game goes on: the subroutine returns and the next page is shown.
  engine->Runner().Schedule(Clicks({kAtSubText + 500}));
  engine->Frames(kAtSubText + 3000);
  ASSERT_EQ(g_RootContext.m_szFile, "START");
  ASSERT_NE(Comparable(GatherSavedGame()), Comparable(saved));

  const size_t at_load = engine->LogSize();
  LoadSlotRequest(1);
  EXPECT_EQ(engine->Log("load", at_load), std::vector<std::string>{"1\tok"});
  EXPECT_EQ(g_nPendState, PND_EFFECT);
  EXPECT_EQ(SceneHeadActionType(), 80);
  engine->Frames(kAtSubText + 3600);
  EXPECT_EQ(g_nPendState, PND_FPROMPT);
  EXPECT_EQ(Comparable(GatherSavedGame()), Comparable(saved));
  const Snapshot loaded = Snapshot::Take();
  EXPECT_TRUE(loaded.screens == at_save.screens) << "the picture after the load is not the one saved";
  // Music and the ambient loop again, the effect not.
  std::vector<std::string> sounds = engine->Log("sound", at_load);
  EXPECT_EQ(sounds, (std::vector<std::string>{"0\tplay\tbgm01", "1\tplay\tenv01"}));
  EXPECT_TRUE(engine->Log("box", at_load).empty());
}

}  // namespace
