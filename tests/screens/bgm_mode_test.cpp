// The music room headless: the three play modes as tracks end (the next track after the eighth is
// the first, a repeated track starts again, a stopped one stays stopped), the toggles and the
// stop button; the game's music faded out on entering and started again by its name on leaving,
// and nothing left of the room's tracks when the game had none; a missing track's box with the
// room going on; missing and damaged pictures; the looks under the cursor and the arrow keys.
#include "screens/bgm_mode.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;

constexpr int kControlSheet = 10, kTitleSheet = 11;
const Bgr kRoomBackground = {30, 90, 150};

// The centre of a layout row.
POINT Centre(int row) { return ButtonCentre(kBgmModeRows[row]); }
POINT Track(int t) { return Centre(kBgmFirstTrack + t); }

class BgmMode : public ScreenTest {
 protected:
  void SetUp() override {
    // Half a second each; the seventh plays long enough to be looked at.
    for (int t = 1; t <= 8; ++t) game.Write("bgm/bgm0" + std::to_string(t) + ".wav", Tone(t == 7 ? 3 : 0.5, 200 + 50 * t));
    game.Write("bgm/game.wav", Tone(20, 110));
    if (!m_Archive.empty()) {
      ASSERT_TRUE(WriteArchive("BGM.VKP", m_Archive));
    }
    ScreenTest::SetUp();
    Picture("bgmm_bk.bmp", FlatBmp(uint8_t(kRoomBackground[0]), uint8_t(kRoomBackground[1]), uint8_t(kRoomBackground[2])));
    Picture("bgmm_cp.abm", WriteAbm32(712, 168, DrawSheet(712, 168, kControlSheet,
                                                          {{0, 0, 176, 56, 3, 0, 56},
                                                           {176, 0, 232, 56, 3, 0, 56},
                                                           {408, 0, 176, 56, 3, 0, 56},
                                                           {584, 0, 128, 48, 3, 0, 48}})));
    std::vector<SheetCell> titles;
    for (int t = 0; t < 8; ++t) {
      const ModeButton& r = kBgmModeRows[kBgmFirstTrack + t];
      titles.push_back({r.normal_x, r.normal_y, r.width, r.height, 3, 0, 200});
    }
    Picture("bgmm000.abm", WriteAbm32(960, 600, DrawSheet(960, 600, kTitleSheet, titles)));
    SetGameMusic("");
  }
  void TearDown() override {
    g_bBgmOn = 1;
    ScreenTest::TearDown();
  }

  static std::string Tone(double seconds, double hz) {
    const Bytes b = WriteWav(22050, 1, 16, Pcm16(qor_test::Tone(seconds, 22050, 1, hz)));
    return std::string(b.begin(), b.end());
  }
  // The script's music variable as a text.
  static void SetGameMusic(const std::string& name) {
    CSymbol* bgm = SymFind(g_RootContext.m_pVars, "bgm");
    ASSERT_NE(bgm, nullptr);
    if (bgm->type != '$') bgm->Retype('$');
    bgm->text = name;
  }
  static void SetGameMusicNumber(int32_t n) {
    CSymbol* bgm = SymFind(g_RootContext.m_pVars, "bgm");
    ASSERT_NE(bgm, nullptr);
    if (bgm->type != '%') bgm->Retype('%');
    bgm->nValue = n;
  }
  void Click(uint32_t ms, POINT p) { ClickAt(ms, p.x, p.y); }
  // The cursor off every button.
  void Away(uint32_t ms) { At(ms, "mouse 1250 40"); }
  // What the music channel started since the test (or the case) began, as "0 NAME".
  std::vector<std::string> MusicPlays() {
    std::vector<std::string> out;
    for (const std::string& s : qor_test::Started(Log("sound")))
      if (s.rfind("0 ", 0) == 0) out.push_back(s);
    return out;
  }
  bool Logged(const std::string& line) {
    for (const std::string& l : Log("sound"))
      if (l == line) return true;
    return false;
  }
  static Bgr Control(int row, int look) { return ColourOf(CellColour(kControlSheet, row, look)); }
  static Bgr Title(int t, int look) { return ColourOf(CellColour(kTitleSheet, t, look)); }
  // A probe inside a row, clear of the looks' borders.
  static Bgr PxOf(const DumpImage& img, int row) {
    const ModeButton& r = kBgmModeRows[row];
    const auto* p = img.at(r.x + 10, r.y + 10);
    return {p[2], p[1], p[0]};
  }

  void RunModes(const std::vector<struct ModeCase>& cases);

  std::vector<VkpMember> m_Archive;
};

// A run of the room: clicks 200 ms apart from 700 ms on, the cursor off the buttons, the toggles
// looked at, and the room left with the cancel key at 4.5 s.
struct ModeCase {
  const char* name;
  std::vector<POINT> clicks;
  std::vector<std::string> plays;  // what the music channel starts, in order
  bool exact;                      // nothing else starts (else: these come first)
  std::string last;                // the channel's last sound line, when given
  int32_t mode;                    // the play mode after the clicks
  int32_t music_on = 1;
};

void BgmMode::RunModes(const std::vector<ModeCase>& cases) {
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_logStart = runner->LogLines().size();
    g_bBgmOn = c.music_on;
    uint32_t at = 500;
    for (const POINT& p : c.clicks) Click(at += 200, p);
    Away(at + 150);
    DumpAt(at + 250, "modes");
    KeyAt(4500, "SPACE");
    EXPECT_EQ(q->RunBGMMode(), 0);
    const std::vector<std::string> plays = MusicPlays();
    if (c.exact) {
      EXPECT_EQ(plays, c.plays);
    } else {
      ASSERT_GE(plays.size(), c.plays.size());
      EXPECT_EQ(std::vector<std::string>(plays.begin(), plays.begin() + long(c.plays.size())), c.plays);
      // Then the run goes on in its order, the first after the last.
      for (size_t i = c.plays.size(); i < plays.size(); ++i) {
        const int was = plays[i - 1][6] - '0', now = plays[i][6] - '0';
        EXPECT_TRUE(now == was || now == was % 8 + 1) << plays[i - 1] << " then " << plays[i];
      }
    }
    const std::vector<std::string> sound = Log("sound");
    if (!c.last.empty()) {
      ASSERT_FALSE(sound.empty());
      EXPECT_EQ(sound.back(), c.last);
    }
    // The toggles show the mode (the latched look is the pressed look).
    const DumpImage img = Dumped("modes");
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(Screens()->music.m_nPlayMode, c.mode);
    EXPECT_TRUE(Near(PxOf(img, kBgmNextRow), Control(kBgmNextRow, c.mode == kBgmNextTrack ? 2 : 0)));
    EXPECT_TRUE(Near(PxOf(img, kBgmRepeatRow), Control(kBgmRepeatRow, c.mode == kBgmRepeatTrack ? 2 : 0)));
    // Left without music of its own, the game keeps none of the room's.
    EXPECT_EQ(g_nBgmMode, 0);
    EXPECT_TRUE(g_szBgmName.empty());
    EXPECT_FALSE(g_SoundPlayer.Busy(kMusicChannel));
  }
}

// The end of a track in each play mode: it stops; the next track follows, the first after the
// eighth; it repeats (the sound engine loops it, so the room finds it still playing when it is
// left). A track chosen again starts over.
TEST_F(BgmMode, ThePlayModeDecidesWhatFollowsTheEndOfATrack) {
  const POINT next = Centre(kBgmNextRow), repeat = Centre(kBgmRepeatRow);
  RunModes({
      {"stop at the end", {Track(3)}, {"0 bgm04.wav"}, true, "0\tend\tbgm04.wav", kBgmStopAtEnd},
      {"the next track, the eighth wrapping to the first", {next, Track(7)},
       {"0 bgm08.wav", "0 bgm01.wav", "0 bgm02.wav"}, false, "", kBgmNextTrack},
      {"repeat", {repeat, Track(2)}, {"0 bgm03.wav"}, true, "0\tstop\tbgm03.wav", kBgmRepeatTrack},
      {"a track chosen again starts over", {Track(5), Track(5)}, {"0 bgm06.wav", "0 bgm06.wav"}, true,
       "0\tend\tbgm06.wav", kBgmStopAtEnd},
  });
}

// The toggles change the mode of the track that plays; one at a time; the stop button keeps the
// mode; with music switched off a track only remembers its name and the room falls back at once.
TEST_F(BgmMode, TheTogglesAndTheStopButton) {
  const POINT next = Centre(kBgmNextRow), repeat = Centre(kBgmRepeatRow), stop = Centre(kBgmStopRow);
  RunModes({
      {"repeat chosen while a track plays once", {Track(1), repeat}, {"0 bgm02.wav"}, false, "0\tstop\tbgm02.wav",
       kBgmRepeatTrack},
      {"a second click switches repeat off", {repeat, Track(1), repeat}, {"0 bgm02.wav"}, true, "0\tend\tbgm02.wav",
       kBgmStopAtEnd},
      {"next track switches repeat off", {repeat, next, Track(7)}, {"0 bgm08.wav", "0 bgm01.wav"}, false, "",
       kBgmNextTrack},
      {"stop keeps the mode", {next, Track(0), stop, Track(4)}, {"0 bgm01.wav", "0 bgm05.wav", "0 bgm06.wav"}, false,
       "", kBgmNextTrack},
      {"music off", {next, Track(0)}, {}, true, "", kBgmStopAtEnd, 0},
  });
}

// Entering fades the game's music out and stops it; leaving starts the script's music again by
// its name, repeating, or none when the script's variable names none.
TEST_F(BgmMode, LeavingStartsTheScriptsMusicAgainByName) {
  struct Case {
    const char* name;
    std::string text;
    int32_t number;  // used when text is empty and number is not 0
    std::vector<std::string> after;  // started on leaving
    int32_t mode;
    std::string remembered;
  } cases[] = {
      {"a name", "game", 0, {"0 game.wav"}, 2, "game.wav"},
      {"no name", "", 0, {}, 0, ""},
      {"the number 1", "", 1, {}, 0, ""},
      // A number above 1 is a name of digits; no such file plays, and the room's track is not
      // taken for the game's.
      {"a number above 1", "", 7, {}, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(PlaySoundFile(0, "game", "bgm", 0), 1);
    if (c.number != 0) SetGameMusicNumber(c.number);
    else SetGameMusic(c.text);
    for (size_t i = 0; i < size_t(1280) * 720 * 4; ++i) g_pPreviousBits[i] = uint8_t(i % 251);
    const std::vector<uint8_t> previous(g_pPreviousBits, g_pPreviousBits + size_t(1280) * 720 * 4);
    m_logStart = runner->LogLines().size();
    Click(500, Track(0));
    KeyAt(1000, "SPACE");  // while the room's track plays
    EXPECT_EQ(q->RunBGMMode(), 0);
    const std::vector<std::string> sound = Log("sound");
    std::vector<std::string> want = {"0\tstop\tgame.wav", "0\tplay\tbgm01.wav", "0\tstop\tbgm01.wav"};
    for (const std::string& s : c.after) want.push_back("0\tplay\t" + s.substr(2));
    EXPECT_EQ(sound, want);
    EXPECT_EQ(g_nBgmMode, c.mode);
    EXPECT_EQ(g_szBgmName, c.remembered);
    EXPECT_EQ(g_SoundPlayer.Busy(kMusicChannel), !c.after.empty());
    // The game's previous picture is back.
    EXPECT_TRUE(DisplayBytes() == previous);
    g_SoundPlayer.Stop(kMusicChannel);
  }
}

// The room's fade lowers the music as the scene gallery's does (its levels are tested there), but
// at its end only stops it: what plays next is the room's, or the game's, to say.
TEST_F(BgmMode, TheRoomsFadeOnlyStopsTheMusicAtItsEnd) {
  ASSERT_EQ(PlaySoundFile(0, "game", "bgm", 0), 1);
  g_nBgmVolume = 40;
  SetRoomMusicLevel(127);
  EXPECT_EQ(g_SoundPlayer.m_aChannel[kMusicChannel].m_nLevel, 69);
  g_nBgmVolume = 0;
  SetRoomMusicLevel(255);
  EXPECT_FALSE(g_SoundPlayer.Busy(kMusicChannel));
  EXPECT_EQ(g_szBgmName, "game.wav");
  EXPECT_EQ(g_nBgmMode, 2);

  // With effects off nothing fades, but the game's music still stops on entering.
  ASSERT_EQ(PlaySoundFile(0, "game", "bgm", 0), 1);
  SetGameMusic("game");
  g_bEffectsOff = 1;
  m_logStart = runner->LogLines().size();
  KeyAt(300, "SPACE");
  EXPECT_EQ(q->RunBGMMode(), 0);
  EXPECT_EQ(Log("sound"), (std::vector<std::string>{"0\tstop\tgame.wav", "0\tplay\tgame.wav"}));
}

// A track the game lacks, with a music archive: its box, and the room goes on. The next-track
// mode passes over it; with every track missing it asks for each once and stops, where it would
// otherwise ask for ever and never let the player leave.
class BgmModeArchive : public BgmMode {
 protected:
  void SetUp() override {
    m_Archive.push_back({"other.ogg", std::vector<uint8_t>(16, 0)});
    BgmMode::SetUp();
  }
};

TEST_F(BgmModeArchive, AMissingTrackIsToldAndTheRoomGoesOn) {
  const auto box = [](int t) {
    return "警告\t「 bgm0" + std::to_string(t) + " 」　サウンドファイルオープンに失敗しました。\tok";
  };
  struct Case {
    const char* name;
    bool next_mode, all_missing;
    std::vector<std::string> boxes;
    std::vector<std::string> plays;  // started by the click on the fifth track and after it
  } cases[] = {
      {"stop at the end", false, false, {box(5)}, {}},
      {"next track", true, false, {box(5)}, {"0 bgm06.wav"}},
      {"next track, every track missing", true, true,
       {box(5), box(6), box(7), box(8), box(1), box(2), box(3), box(4)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int t = c.all_missing ? 1 : 5; t <= (c.all_missing ? 8 : 5); ++t)
      std::filesystem::remove(game.path / "bgm" / ("bgm0" + std::to_string(t) + ".wav"));
    plat::invalidate_path_cache();
    m_logStart = runner->LogLines().size();
    if (c.next_mode) Click(500, Centre(kBgmNextRow));
    Click(700, Track(4));
    Away(850);
    KeyAt(1400, "SPACE");  // before a track started after the click has ended
    EXPECT_EQ(q->RunBGMMode(), 0);
    EXPECT_EQ(Log("box"), c.boxes);
    EXPECT_EQ(MusicPlays(), c.plays);
  }
}

// A picture missing or damaged: no box, -1, and the game's picture and music as they were.
TEST_F(BgmMode, APictureThatCannotBeReadLeavesTheGameAsItWas) {
  const Bytes titles = WriteAbm32(960, 600, DrawSheet(960, 600, kTitleSheet, {}));
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;  // empty: the file removed
  } cases[] = {
      {"no background", "bgmm_bk.bmp", ""},
      {"no control sheet", "bgmm_cp.abm", ""},
      {"a cut title sheet", "bgmm000.abm", std::string(titles.begin(), titles.begin() + 40)},
  };
  ASSERT_EQ(PlaySoundFile(0, "game", "bgm", 0), 1);
  SetGameMusic("game");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = game.path / "grp" / c.file;
    const std::string kept = slurp(path);
    if (c.bytes.empty()) std::filesystem::remove(path);
    else game.Write("grp/" + c.file, c.bytes);
    plat::invalidate_path_cache();
    m_logStart = runner->LogLines().size();
    EXPECT_EQ(q->RunBGMMode(), -1);
    EXPECT_TRUE(Log("box").empty());
    EXPECT_TRUE(Log("sound").empty());
    EXPECT_TRUE(g_SoundPlayer.Busy(kMusicChannel));
    game.Write("grp/" + c.file, kept);
    plat::invalidate_path_cache();
  }
}

// The looks: a hovered button, the current track (pressed look, hovered or not), a hovered
// control pressed while decide is held.
TEST_F(BgmMode, TheRowsShowHoverAndTheCurrentTrack) {
  At(500, "mouse " + std::to_string(Track(2).x) + " " + std::to_string(Track(2).y));
  DumpAt(600, "hover");
  Click(700, Track(6));
  DumpAt(900, "current");  // still under the cursor
  Away(1000);
  DumpAt(1100, "away");
  At(1200, "mouse " + std::to_string(Centre(kBgmStopRow).x) + " " + std::to_string(Centre(kBgmStopRow).y));
  At(1300, "button left down");
  DumpAt(1400, "held");
  At(1500, "button left up");
  KeyAt(2000, "SPACE");
  EXPECT_EQ(q->RunBGMMode(), 0);
  const DumpImage hover = Dumped("hover"), current = Dumped("current"), away = Dumped("away"), held = Dumped("held");
  ASSERT_TRUE(hover.ok && current.ok && away.ok && held.ok);
  EXPECT_TRUE(Near(PxOf(hover, kBgmFirstTrack + 2), Title(2, 1)));
  EXPECT_TRUE(Near(PxOf(hover, kBgmFirstTrack + 6), Title(6, 0)));
  EXPECT_TRUE(Near(PxOf(hover, kBgmStopRow), Control(kBgmStopRow, 0)));
  EXPECT_TRUE(Near(PxOf(current, kBgmFirstTrack + 6), Title(6, 2)));
  EXPECT_TRUE(Near(PxOf(current, kBgmFirstTrack + 2), Title(2, 0)));
  EXPECT_TRUE(Near(PxOf(away, kBgmFirstTrack + 6), Title(6, 2)));
  EXPECT_TRUE(Near(PxOf(held, kBgmStopRow), Control(kBgmStopRow, 2)));
  // Between the rows the background shows.
  const auto* p = away.at(300, 150);
  EXPECT_EQ((Bgr{p[2], p[1], p[0]}), kRoomBackground);
}

TEST_F(BgmMode, TheArrowKeysFollowTheLayout) {
  constexpr int32_t kNone = -1;
  struct Case {
    int32_t hover, up, down, left, right;
  } cases[] = {
      {0, kNone, 1, kNone, 4}, {1, 0, 2, kNone, 4},  {2, 1, 3, kNone, 4},  {3, 2, kNone, kNone, 4},
      {4, kNone, 5, 0, kNone}, {7, 6, 8, 0, kNone},  {10, 9, 11, 0, kNone}, {11, 10, kNone, 0, kNone},
      {kNoButton, 4, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    EXPECT_EQ(CBGMMode::ArrowTarget(c.hover, KEY_UP), c.up);
    EXPECT_EQ(CBGMMode::ArrowTarget(c.hover, KEY_DOWN), c.down);
    EXPECT_EQ(CBGMMode::ArrowTarget(c.hover, KEY_LEFT), c.left);
    EXPECT_EQ(CBGMMode::ArrowTarget(c.hover, KEY_RIGHT), c.right);
  }
  // From nowhere down lands on the first track, down again on the second, which decide plays;
  // left goes to the next-track toggle, which decide turns on.
  Away(400);
  KeyAt(500, "DOWN");
  KeyAt(700, "DOWN");
  KeyAt(900, "RETURN");
  KeyAt(1100, "LEFT");
  KeyAt(1300, "RETURN");
  DumpAt(1500, "keys");
  KeyAt(1700, "SPACE");
  EXPECT_EQ(q->RunBGMMode(), 0);
  const std::vector<std::string> plays = MusicPlays();
  ASSERT_FALSE(plays.empty());
  EXPECT_EQ(plays[0], "0 bgm02.wav");
  const DumpImage keys = Dumped("keys");
  ASSERT_TRUE(keys.ok);
  EXPECT_TRUE(Near(PxOf(keys, kBgmNextRow), Control(kBgmNextRow, 2)));
  EXPECT_EQ(Screens()->music.m_nPlayMode, kBgmNextTrack);
}

}  // namespace
