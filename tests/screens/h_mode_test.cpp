// The scene gallery headless: a chosen scene's number in "reg", the picture and the music faded
// out together, the category and page kept for the replay; leaving with -1; the backlog and the
// advance mode after it; the music's level on the way out.
#include "scene/choice.h"
#include "scene/wait_state.h"
#include "screens/h_mode.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "script/text_line.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"
#include "tests/screens/gallery_fixture.h"

namespace {

using namespace screen_test;

class HMode : public GalleryTest {
 protected:
  void SetUp() override {
    // Fourteen scenes (two pages): 0 unlocked (scene 100), 1 locked, ..., 13 unlocked (scene 12,
    // slot 4 of page 1); a second list of one scene.
    std::vector<AlbumRowSpec> scenes;
    for (int k = 0; k < 14; ++k) scenes.push_back({"h" + std::to_string(k), 0, k == 13 ? 12 : 100 + k});
    // The last count is the scene count.
    WriteList("hmlist00.dat", {}, WriteAlbumList(scenes, 14, 14));
    WriteList("hmlist01.dat", {}, WriteAlbumList({{"h20", 0, 20}}, 1, 1));
    game.Write("bgm/bgm01.wav", Quiet(20));
    GalleryTest::SetUp();
    Pictures("hm", {"000", "001", "100"});
    for (const char* name : {"h0", "H13", "h20"}) SymAppendInt(name, g_pGlobalVarList, 1);
    SetResultInt(77);
  }
  void TearDown() override {
    g_pGlobalVarList.Clear();
    GalleryTest::TearDown();
  }
  static std::string Quiet(int seconds) {
    const Bytes b = WriteWav(22050, 1, 16, Bytes(size_t(2) * 22050 * size_t(seconds), 0));
    return std::string(b.begin(), b.end());
  }
  static int32_t Reg() { return g_RootContext.m_pVars.Head()->nValue; }
  bool MusicStopped() {
    for (const std::string& l : Log("sound"))
      if (l.rfind("0\tstop\t", 0) == 0) return true;
    return false;
  }
};

TEST_F(HMode, AChosenSceneGoesToRegWithTheMusicFadedOut) {
  ASSERT_EQ(PlaySoundFile(0, "bgm01", "bgm", 0), 1);
  ASSERT_TRUE(g_SoundPlayer.Busy(kMusicChannel));
  g_nLogCount = 5;
  g_nMsgMode = MSG_SKIP;
  ClickAt(300, 862, 65);   // page 1
  ClickAt(600, 658, 401);  // slot 4: scene 12
  EXPECT_EQ(q->RunHMode(), 0);
  EXPECT_EQ(Reg(), 12);
  EXPECT_TRUE(MusicStopped());
  EXPECT_FALSE(g_SoundPlayer.Busy(kMusicChannel));
  EXPECT_EQ(g_nBgmMode, 0);
  EXPECT_TRUE(g_szBgmName.empty());
  EXPECT_EQ(g_nLogCount, 0);
  EXPECT_EQ(g_nMsgMode, MSG_NORMAL);
  // The display stays black for the replay.
  EXPECT_EQ(DisplayBytes(), std::vector<uint8_t>(size_t(1280) * 720 * 4, 0));

  // The next opening comes back to page 1; leaving with cancel sets -1 and the one after that
  // starts on page 0 again.
  DumpAt(400, "again");
  KeyAt(500, "SPACE");
  EXPECT_EQ(q->RunHMode(), 0);
  EXPECT_EQ(Reg(), -1);
  DumpAt(400, "over");
  KeyAt(500, "SPACE");
  EXPECT_EQ(q->RunHMode(), 0);
  const DumpImage again = Dumped("again"), over = Dumped("over");
  ASSERT_TRUE(again.ok && over.ok);
  EXPECT_TRUE(Near(Px(again, 862, 65), SheetLook(kChipSheet, 4, 2)));
  // The cursor is still on the scene chosen: hovered.
  EXPECT_TRUE(Near(Px(again, 658, 401), Tinted(Cell(0, 1, 4), 64), 1));
  EXPECT_TRUE(Near(Px(over, 814, 65), SheetLook(kChipSheet, 3, 2)));
  // No count text on a scene's thumbnail.
  EXPECT_EQ(White(over, 240, 132, 496, 276), 0);
}

TEST_F(HMode, ALockedSceneDoesNothingAndLeavingKeepsTheMusic) {
  ASSERT_EQ(PlaySoundFile(0, "bgm01", "bgm", 0), 1);
  g_nMsgMode = MSG_SKIP;
  ClickAt(300, 658, 204);  // slot 1, locked
  DumpAt(600, "locked");
  At(700, "key down LCTRL");
  ClickAt(700, 95, 638);  // the return button, Ctrl held
  At(1200, "key up LCTRL");
  EXPECT_EQ(q->RunHMode(), 0);
  EXPECT_EQ(Reg(), -1);
  EXPECT_FALSE(MusicStopped());
  EXPECT_TRUE(g_SoundPlayer.Busy(kMusicChannel));
  EXPECT_FALSE(g_szBgmName.empty());
  // Ctrl held at the close leaves the advance mode as it was.
  EXPECT_EQ(g_nMsgMode, MSG_SKIP);
  const DumpImage locked = Dumped("locked");
  ASSERT_TRUE(locked.ok);
  EXPECT_TRUE(Near(Px(locked, 658, 204), Tinted(kLock, 64)));
}

// A gallery that cannot show its page (its lock picture missing) leaves the game as it was: the
// picture back, the backlog and the advance mode kept.
TEST_F(HMode, AGalleryThatCannotShowLeavesTheGameAsItWas) {
  std::filesystem::remove(game.path / "grp" / "hm_no.abm");
  plat::invalidate_path_cache();
  FillDisplay(5, 6, 7);
  const std::vector<uint8_t> before = DisplayBytes();
  g_nLogCount = 5;
  g_nMsgMode = MSG_SKIP;
  EXPECT_EQ(q->RunHMode(), -1);
  EXPECT_EQ(DisplayBytes(), before);
  EXPECT_EQ(g_nLogCount, 5);
  EXPECT_EQ(g_nMsgMode, MSG_SKIP);
  EXPECT_EQ(Reg(), 77);
  g_nLogCount = 0;
}

TEST_F(HMode, TheMusicFallsFromItsVolumeTowardSilence) {
  ASSERT_EQ(PlaySoundFile(0, "bgm01", "bgm", 0), 1);
  struct Case {
    int32_t volume, a, level;
  } cases[] = {{0, 31, 12}, {0, 223, 87}, {40, 31, 47}, {40, 127, 69}, {100, 31, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.volume) + " " + std::to_string(c.a));
    g_nBgmVolume = c.volume;
    SetMusicFadeLevel(c.a);
    EXPECT_EQ(g_SoundPlayer.m_aChannel[kMusicChannel].m_nLevel, c.level);
  }
  g_nBgmVolume = 0;
  SetMusicFadeLevel(255);
  EXPECT_FALSE(g_SoundPlayer.Busy(kMusicChannel));
  EXPECT_TRUE(g_szBgmName.empty());
  EXPECT_EQ(g_nBgmMode, 0);
}

}  // namespace
