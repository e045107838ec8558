// A game saved inside a subroutine, then changed, then loaded back in the same run: the state a
// slot keeps comes back whole, the picture is the one saved, the subroutine returns to its caller
// and the music and the ambient loop play again while the effect does not.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/slot_requests.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "slot_test.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

namespace {

using namespace slot_test;

class SaveLoad : public SlotTest {
 protected:
  // The sounds started since the log line: "CHANNEL NAME".
  std::vector<std::string> Started(size_t from) { return qor_test::Started(engine->Log("sound", from)); }
};

TEST_F(SaveLoad, AGameSavedInASubroutineComesBackWhole) {
  PlayToTheSubText();
  ASSERT_EQ(g_RootContext.m_szFile, "SUB");
  // The music and the ambient loop play, the effect has ended.
  ASSERT_EQ(g_szBgmName, "bgm01.wav");
  ASSERT_EQ(g_szEnvName, "env01.wav");
  ASSERT_EQ(g_szSeName, "se01.wav");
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
    EXPECT_EQ(Started(at_load), (std::vector<std::string>{"0 bgm01.wav", "1 env01.wav"})) << c.what;
    EXPECT_TRUE(engine->Log("box", at_load).empty()) << c.what;
  }
}

// The sounds a slot names play again by their modes: the music in its own repeat mode, the
// ambient sound only when it repeats, never an effect; what played before the load stops.
TEST_F(SaveLoad, TheSlotsSoundsPlayAgainByTheirModes) {
  PlayToTheSubText();
  const SavedGame base = GatherSavedGame();
  // Sounds of the slot that the running game is not playing.
  WriteFile(dir / "bgm" / "bgm02.wav", WriteWav(22050, 1, 16, Pcm16(qor_test::Tone(2, 22050, 1, 330))));
  WriteFile(dir / "se" / "env02.wav", WriteWav(22050, 1, 16, Pcm16(qor_test::Tone(2, 22050, 1, 150))));
  struct Case {
    const char* what;
    int32_t bgm_mode;
    const char* bgm;
    int32_t env_mode;
    const char* env;
    int32_t se_mode;
    std::vector<std::string> started;
  } cases[] = {
      {"all three repeating", 2, "bgm02.wav", 2, "env02.wav", 2, {"0 bgm02.wav", "1 env02.wav"}},
      {"all three once", 1, "bgm02.wav", 1, "env02.wav", 1, {"0 bgm02.wav"}},
      {"the effect waited for", 2, "bgm02.wav", 2, "env02.wav", 3, {"0 bgm02.wav", "1 env02.wav"}},
      {"nothing named", 2, "", 2, "", 2, {}},
  };
  uint32_t t = kAtSubText;
  for (const Case& c : cases) {
    SavedGame g = base;
    g.bgm_mode = c.bgm_mode;
    g.bgm_name = c.bgm;
    g.env_mode = c.env_mode;
    g.env_name = c.env;
    g.se_mode = c.se_mode;
    g.se_name = "se01.wav";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(BuildSlotData(g, bytes));
    WriteFile(dir / "save" / "file03.dat", std::string(bytes.begin(), bytes.end()));
    // An effect repeats when the load comes, beside the game's music and ambient loop.
    PlaySoundFile(2, "se01", "se", 0);
    ASSERT_TRUE(g_SoundPlayer.Busy(kFirstSeChannel)) << c.what;

    const size_t from = engine->LogSize();
    LoadSlotRequest(2);
    ASSERT_EQ(engine->Log("load", from), std::vector<std::string>{"2\tok"}) << c.what;
    t += 1500;
    engine->Frames(t);
    EXPECT_EQ(Started(from), c.started) << c.what;
    EXPECT_EQ(g_nBgmMode, c.bgm_mode) << c.what;
    EXPECT_EQ(g_nEnvMode, c.env_mode) << c.what;
    EXPECT_EQ(g_nSeMode, c.se_mode) << c.what;
    for (int ch = 0; ch < kSoundChannels; ++ch) {
      const bool playing = c.started.end() != std::find_if(c.started.begin(), c.started.end(), [&](const std::string& s) {
                             return s.rfind(std::to_string(ch) + " ", 0) == 0;
                           });
      EXPECT_EQ(g_SoundPlayer.Busy(ch), playing) << c.what << ": channel " << ch;
    }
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
