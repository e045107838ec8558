// A game saved inside a subroutine, then changed, then loaded back in the same run: the state a
// slot keeps comes back whole, the picture is the one saved, the subroutine returns to its caller
// and the music and the ambient loop play again while the effect does not.
#include <gtest/gtest.h>

#include "app/slot_requests.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "slot_test.h"
#include "sound/sound_request.h"

namespace {

using namespace slot_test;

class SaveLoad : public SlotTest {
 protected:
  // The sounds the scene asked for, when the sound commands did not (no player in the build).
  static void AskForTheScenesSounds() {
    if (g_szBgmName.empty()) PlaySoundFile(0, "bgm01", "bgm", 0);
    if (g_szEnvName.empty()) PlaySoundFile(0, "env01", "env", 0);
    if (g_szSeName.empty()) PlaySoundFile(0, "se01", "se", 0);
  }
};

TEST_F(SaveLoad, AGameSavedInASubroutineComesBackWhole) {
  PlayToTheSubText();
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

  // The slot is loaded into the game gone on past it, whatever tables its script has made by then.
  struct Case {
    const char* what;
    void (*tables)();
  } cases[] = {
      {"the tables the script made", [] {}},
      {"no tables made yet", [] {
         g_ppMsgWindow.clear();
         g_nCurMsgWindow = -1;
         g_ppSprite.clear();
         g_ppButton.clear();
         g_ppGauge.clear();
       }},
      {"larger tables", [] {
         MakeMsgWindowTable(5);
         for (int i = 0; i < 3; ++i) g_ppSprite.push_back(MakeTableSprite());
         g_ppButton.push_back(MakeTableButton());
         g_ppGauge.push_back(std::make_unique<CGauge>());
       }},
  };
  uint32_t t = kAtSubText;
  for (const Case& c : cases) {
    // The game goes on: the subroutine returns and the next page is shown.
    engine->Runner().Schedule(Clicks({t + 500}));
    t += 3000;
    engine->Frames(t);
    ASSERT_EQ(g_RootContext.m_szFile, "START") << c.what;
    ASSERT_NE(Comparable(GatherSavedGame()), Comparable(saved)) << c.what;
    c.tables();

    const size_t at_load = engine->LogSize();
    LoadSlotRequest(1);
    EXPECT_EQ(engine->Log("load", at_load), std::vector<std::string>{"1\tok"}) << c.what;
    EXPECT_EQ(g_nPendState, PND_EFFECT) << c.what;
    EXPECT_EQ(SceneHeadActionType(), 80) << c.what;
    t += 600;
    engine->Frames(t);
    EXPECT_EQ(g_nPendState, PND_FPROMPT) << c.what;
    EXPECT_EQ(Comparable(GatherSavedGame()), Comparable(saved)) << c.what;
    EXPECT_TRUE(Snapshot::Take().screens == at_save.screens) << c.what << ": the picture is not the one saved";
    // Music and the ambient loop again, the effect not.
    EXPECT_EQ(engine->Log("sound", at_load), (std::vector<std::string>{"0\tplay\tbgm01", "1\tplay\tenv01"}))
        << c.what;
    EXPECT_TRUE(engine->Log("box", at_load).empty()) << c.what;
  }
}

TEST_F(SaveLoad, TheWindowsQuickSaveAndQuickLoadButtons) {
  PlayToTheSubText();
  const SavedGame saved = GatherSavedGame();
  const auto at = [](uint32_t ms, const std::string& what) { return std::to_string(ms) + " " + what; };
  const std::string save_x = std::to_string(kQuickSaveX), load_x = std::to_string(kQuickLoadX),
                    y = std::to_string(kQuickButtonY);
  uint32_t t = kAtSubText + 100;
  const size_t from = engine->LogSize();
  engine->Runner().Schedule(Input({at(t, "mouse " + save_x + " " + y), at(t + 100, "button left down"),
                                   at(t + 150, "button left up")}));
  engine->Frames(t + 500);
  EXPECT_EQ(engine->Log("file", from).size(), 4u);
  EXPECT_TRUE(fs::exists(dir / "save" / "file101.dat"));
  EXPECT_EQ(fs::file_size(dir / "save" / "file101c.dat"), 705600u);
  EXPECT_EQ(g_nPendState, PND_FPROMPT) << "the quick save turned the page";

  // On: the subroutine returns and the next page is shown.
  t += 500;
  engine->Runner().Schedule(Input({at(t, "mouse 640 300"), at(t + 100, "button left down"), at(t + 150, "button left up")}));
  engine->Frames(t + 2000);
  ASSERT_EQ(g_RootContext.m_szFile, "START");
  const std::vector<uint8_t> later = Comparable(GatherSavedGame());

  // The quick load asks first: declined, nothing changes; accepted, the quick-saved game is back.
  t += 2000;
  for (const char* answer : {"cancel", "ok"}) {
    const size_t asked = engine->LogSize();
    engine->Runner().Schedule(Input({at(t, std::string("answer ") + answer), at(t, "mouse " + load_x + " " + y),
                                     at(t + 100, "button left down"), at(t + 150, "button left up"),
                                     at(t + 300, "mouse 640 300")}));
    engine->Frames(t + 1500);
    t += 1500;
    EXPECT_EQ(engine->Log("box", asked), std::vector<std::string>{std::string("確認\tロードします。よろしいですか？\t") + answer});
    EXPECT_EQ(Comparable(GatherSavedGame()), std::string(answer) == "ok" ? Comparable(saved) : later) << answer;
  }
}

}  // namespace
