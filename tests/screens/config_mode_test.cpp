// The settings screen through the main object's runner on the headless backend: every control
// changing its live setting, the sliders' drags, jumps and knob clicks, the speakers, the reset
// through the yes/no box or the system box, the font chooser, the maximise and Escape switches,
// and a system.dat whose every field is out of range.
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>

#include "app/core/key_manager.h"
#include "app/core/window.h"
#include "gfx/anti_font.h"
#include "platform/font_list.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screens/config_mode.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "tests/screens/screen_fixture.h"
#include "tools/writers/sound_writers.h"

namespace {

using namespace screen_test;

constexpr int kBack0 = 9, kBack1 = 10, kChip = 11, kWindow = 12;

// The pictures as the demo's cells.txt draws them.
Bytes Page(int sheet, std::vector<SheetCell> tracks) {
  tracks.insert(tracks.begin(), {0, 0, 1280, 720});
  return WriteBmp24(1280, 720, DrawSheet(1280, 720, sheet, tracks), true);
}
Bytes Chip() {
  return WriteAbm32(584, 384, DrawSheet(584, 384, kChip, {{0, 0, 232, 64, 3, 0, 64},
                                                           {232, 0, 232, 64, 3, 0, 64},
                                                           {0, 192, 216, 64, 3, 0, 64},
                                                           {216, 192, 128, 64, 3, 0, 64},
                                                           {344, 192, 48, 48, 4, 48, 0},
                                                           {344, 240, 48, 48, 3, 48, 0},
                                                           {536, 192, 16, 40, 3, 16, 0},
                                                           {344, 288, 40, 40, 3, 40, 0},
                                                           {344, 328, 40, 40, 3, 40, 0}}));
}
// The chip sheet's cells.
constexpr int kRadioCell = 4, kToggleCell = 5, kKnobCell = 6;

POINT Centre(int32_t row) { return ButtonCentre(kConfigRowsTable[row]); }

// Looks at the live settings as each click reaches the window, while the screen still runs.
struct ClickProbe : IWinHook {
  std::function<void()> on_click;
  int32_t OnMessage(HWND, uint32_t msg, uintptr_t, intptr_t) override {
    if (msg == WM_LBUTTONDOWN) on_click();
    return 0;
  }
};

class ConfigMode : public ScreenTest {
 protected:
  void SetUp() override {
    BeforeStart();
    ScreenTest::SetUp();
    Picture("cfm_bk0.bmp", Page(kBack0, {{32, 27, 232, 64}, {174, 442, 322, 40}, {787, 539, 322, 40}}));
    Picture("cfm_bk1.bmp", Page(kBack1, {{1016, 27, 232, 64}, {196, 154, 322, 40}, {883, 343, 322, 40}}));
    Picture("cfm_cp.abm", Chip());
    Picture("msgwnd1.abm", WriteAbm32(1280, 288, DrawSheet(1280, 288, kWindow, {{479, 93, 372, 80}})));
    Picture("cfini_yn.abm", YesNoSheet(7));
  }
  virtual void BeforeStart() {}

 public:
  CConfigMode& Screen() { return Screens()->config; }
  void Click(uint32_t ms, int32_t row) {
    const POINT c = Centre(row);
    ClickAt(ms, c.x, c.y);
  }
  // Opens the screen; `input` schedules what the player does; the return button ends it.
  int Run(const std::function<uint32_t()>& input) {
    const uint32_t end = input();
    Click(end, kReturn0);  // the same place as page 1's
    return q->RunConfigMode();
  }
};

TEST(ConfigKnobs, EveryValueComesBackFromItsKnob) {
  for (int32_t flag : {0, 1})
    for (int32_t v = 0; v <= 100; ++v) {
      const int32_t o = KnobOffset(v, flag);
      EXPECT_EQ(KnobValue(o, flag), v) << v << " " << flag;
      EXPECT_GE(o, 0);
      EXPECT_LE(o, kTrackLength);
    }
  // A flag-1 slider has its 0 at the right end.
  EXPECT_EQ(KnobOffset(0, 1), kTrackLength);
  EXPECT_EQ(KnobOffset(1, 0), 3);
  EXPECT_EQ(KnobOffset(99, 1), 4);
}

TEST_F(ConfigMode, EveryPageZeroControlChangesItsLiveSetting) {
  g_nTextSpeed = 3;
  g_bSkipReadOnly = 1;
  g_bStopVoiceOnClick = 0;
  g_bSmoothCursor = 0;
  struct Step {
    int32_t row;
    std::function<bool()> live;
  } steps[] = {
      {kDisplayFull, [] { return g_nScreenMode == 1; }},
      {kEffectsSkipped, [] { return g_bEffectsOff == 1; }},
      {kGlideOn, [&] { return g_bSmoothCursor == 1 && q->m_pKeyManager->m_bSmoothCursor == 1; }},
      {kTextSpeed0 + 1, [] { return g_nTextSpeed == 1; }},
      {kSkipReadOff, [] { return g_bSkipReadOnly == 0; }},
      {kClickStopsOn, [] { return g_bStopVoiceOnClick == 1; }},
      {kDisplayWindow, [] { return g_nScreenMode == 0; }},
      {kGlideOff, [&] { return g_bSmoothCursor == 0 && q->m_pKeyManager->m_bSmoothCursor == 0; }},
  };
  // Each control is checked while the screen still runs, when the next one is clicked.
  std::vector<int> seen;
  ClickProbe probe;
  size_t step = 0;
  probe.on_click = [&] {
    if (step > 0 && step <= std::size(steps)) seen.push_back(steps[step - 1].live() ? 1 : 0);
    ++step;
  };
  q->m_pWindow->HookList().Add(&probe);
  EXPECT_EQ(Run([&] {
              // A display switch takes the window half a second.
              for (size_t i = 0; i < std::size(steps); ++i) Click(200 + 800 * uint32_t(i), steps[i].row);
              return 200 + 800 * uint32_t(std::size(steps));
            }),
            0);
  q->m_pWindow->HookList().Remove(&probe);
  EXPECT_EQ(seen, std::vector<int>(std::size(steps), 1));
  EXPECT_EQ(Screen().Row(kTextSpeed0 + 1).value, 1);
  EXPECT_EQ(Screen().Row(kTextSpeed0 + 3).value, 0);
  EXPECT_TRUE(Log("box").empty());
}

// The auto-mode slider (flag 1): a click on its track puts the knob's centre under the cursor,
// the knob follows while the button is held, and the value reaches the setting at each step.
TEST_F(ConfigMode, ATrackClickJumpsTheKnobAndItFollowsTheDrag) {
  g_nAutoMsPerChar = 50;
  g_nAutoBaseSec = 1;
  const ModeButton& r = kConfigRowsTable[kAutoSpeed];
  const int32_t mid = r.x + 8 + 153;  // value 50
  std::vector<std::pair<int32_t, int32_t>> live;
  Run([&] {
    At(200, "mouse " + std::to_string(mid) + " 460");
    At(250, "button left down");
    DumpAt(320, "jumped");
    At(400, "mouse " + std::to_string(r.x + 8 + 61) + " 470");  // (61 * 100) / 306 = 19: value 81
    DumpAt(480, "dragged");
    At(500, "mouse 20 470");  // past the left end: 100
    At(600, "button left up");
    return 800;
  });
  EXPECT_EQ(g_nAutoMsPerChar, 200);
  EXPECT_EQ(g_nAutoBaseSec, 4);
  const DumpImage jumped = Dumped("jumped"), dragged = Dumped("dragged");
  ASSERT_TRUE(jumped.ok && dragged.ok);
  auto px = [](const DumpImage& d, int x, int y) {
    const uint8_t* p = d.at(x, y);
    return Bgr{p[2], p[1], p[0]};
  };
  const Bgr pressed = ColourOf(CellColour(kChip, kKnobCell, 2));
  const int32_t at50 = r.x + KnobOffset(50, 1), at81 = r.x + KnobOffset(81, 1);
  EXPECT_TRUE(Near(px(jumped, at50 + 8, 460), pressed));
  EXPECT_FALSE(Near(px(jumped, at81 + 8, 460), pressed));
  EXPECT_TRUE(Near(px(dragged, at81 + 8, 460), pressed));
  EXPECT_FALSE(Near(px(dragged, at50 + 8, 460), pressed));
}

// A click on a knob, at its centre or its edge, keeps the value it shows, however often.
TEST_F(ConfigMode, AClickOnAKnobKeepsItsValue) {
  g_nAutoMsPerChar = 198;  // value 99
  g_nAutoBaseSec = 3;
  g_nWindowOpacity = 99;
  const ModeButton& a = kConfigRowsTable[kAutoSpeed];
  const ModeButton& o = kConfigRowsTable[kOpacity];
  Run([&] {
    uint32_t t = 200;
    for (int i = 0; i < 3; ++i, t += 300) ClickAt(t, a.x + KnobOffset(99, 1) + 8, a.y + 20);
    ClickAt(t, a.x + KnobOffset(99, 1), a.y + 20);
    t += 300;
    for (int i = 0; i < 3; ++i, t += 300) ClickAt(t, o.x + KnobOffset(99, 0) + 15, o.y + 5);
    return t;
  });
  EXPECT_EQ(g_nAutoMsPerChar, 198);
  EXPECT_EQ(g_nAutoBaseSec, 3);
  EXPECT_EQ(g_nWindowOpacity, 99);
}

TEST_F(ConfigMode, PageOneLevelsSwitchesAndSpeakersApplyAtOnce) {
  ASSERT_EQ(g_bSoundReady, 1);
  Bytes pcm(size_t(22050) * 2 * 4, 0);
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i + 1] = (i / 64) % 2 ? 0x10 : 0xF0;
  game.Write("bgm/bgm01.wav", [&] {
    Bytes w = WriteWav(22050, 1, 16, pcm);
    return std::string(w.begin(), w.end());
  }());
  plat::invalidate_path_cache();
  CSymbol* var = SymFind(g_RootContext.m_pVars, "bgm");
  ASSERT_NE(var, nullptr);
  if (var->type != '$') var->Retype('$');
  var->text = "bgm01";
  ASSERT_EQ(PlaySoundFile(0, "bgm01", "bgm", 0), 1);
  g_nBgmVolume = 60;
  g_bVoiceDucking = 0;
  g_nVoiceGroupMask = 3;
  for (int i = 0; i < kSpeakerCount; ++i) g_anSpeakerVolume[i] = 22, g_abSpeakerVoiceOn[i] = 1;
  const ModeButton& bgm = kConfigRowsTable[kBgmLevel];
  const ModeButton& s40 = kConfigRowsTable[kSpeaker40];
  int32_t level_while_open = -1;
  ClickProbe probe;
  int clicks = 0;
  probe.on_click = [&] {
    if (++clicks == 3) level_while_open = g_SoundPlayer.m_aChannel[kMusicChannel].m_nLevel;
  };
  q->m_pWindow->HookList().Add(&probe);
  Run([&] {
    Click(200, kTab1);
    ClickAt(500, bgm.x + 8 + 61, bgm.y + 20);  // value 100 - 19 = 81
    ClickAt(800, s40.x + 8 + 153, s40.y + 20);  // value 50
    Click(1100, kSpeaker41);
    Click(1400, kDuckOn);
    Click(1700, kGroup0Clear);
    Click(2000, kBgmSwitch);  // off
    return 2300;
  });
  q->m_pWindow->HookList().Remove(&probe);
  EXPECT_EQ(level_while_open, 81);
  EXPECT_EQ(g_nBgmVolume, 81);
  EXPECT_EQ(g_SoundPlayer.m_aChannel[kMusicChannel].m_nLevel, 81);
  for (int s : {2, 3, 5, 6, 7, 8, 9, 10, 11}) {
    EXPECT_EQ(g_anSpeakerVolume[s], 50) << s;
    EXPECT_EQ(g_abSpeakerVoiceOn[s], 0) << s;
  }
  for (int s : {0, 1, 4}) {
    EXPECT_EQ(g_anSpeakerVolume[s], 22) << s;
    EXPECT_EQ(g_abSpeakerVoiceOn[s], 1) << s;
  }
  EXPECT_EQ(g_bVoiceDucking, 1);
  EXPECT_EQ(g_nVoiceGroupMask, 2);
  // The music stopped, and the variable keeps what was asked for.
  EXPECT_EQ(g_bBgmOn, 0);
  EXPECT_FALSE(g_SoundPlayer.Busy(kMusicChannel));
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "bgm")->text, "bgm01.wav");
  // On again: the repeating music plays again.
  Run([&] {
    Click(200, kTab1);
    Click(500, kBgmSwitch);
    return 800;
  });
  EXPECT_EQ(g_bBgmOn, 1);
  EXPECT_TRUE(g_SoundPlayer.Busy(kMusicChannel));
  const std::vector<std::string> sound = Log("sound");
  // The level at the jump and at every step of the held press, all the same.
  std::vector<std::string> levels;
  for (const std::string& l : sound)
    if (l.find("\tlevel\t") != std::string::npos) levels.push_back(l);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels, std::vector<std::string>(levels.size(), "0\tlevel\t81"));
  EXPECT_EQ(std::count(sound.begin(), sound.end(), "0\tplay\tbgm01.wav"), 2);
  EXPECT_EQ(std::count(sound.begin(), sound.end(), "0\tstop\tbgm01.wav"), 1);
}

TEST_F(ConfigMode, ResetAsksAndRestoresTheDefaults) {
  struct Case {
    const char* name;
    bool box_image;
    std::function<void(ConfigMode&, uint32_t)> answer;
    bool reset;
  } cases[] = {
      {"Yes", true, [](ConfigMode& t, uint32_t ms) { t.ClickAt(ms, 576, 410); }, true},
      {"No", true, [](ConfigMode& t, uint32_t ms) { t.ClickAt(ms, 748, 410); }, false},
      {"system box OK", false, [](ConfigMode& t, uint32_t) { t.At(0, "answer ok"); }, true},
      {"system box Cancel", false, [](ConfigMode& t, uint32_t) { t.At(0, "answer cancel"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.box_image) std::filesystem::remove(game.path / "grp" / "cfini_yn.abm");
    plat::invalidate_path_cache();
    SetScreenMode(nullptr, 1);
    g_nTextSpeed = 0;
    g_nBgmVolume = 10;
    g_nAutoMsPerChar = 0;
    g_anSpeakerVolume[0] = 90;
    g_abSpeakerVoiceOn[5] = 0;
    g_szFontFace = SJ("IPAゴシック");
    const size_t boxes = Log("box").size();
    EXPECT_EQ(Run([&] {
                Click(200, kInit0);
                c.answer(*this, 1000);
                // After the box, the switch back to the window takes half a second.
                return 3000;
              }),
              0);
    const std::vector<std::string> box = Log("box");
    if (c.box_image) {
      EXPECT_EQ(box.size(), boxes);
    } else {
      ASSERT_EQ(box.size(), boxes + 1);
      EXPECT_EQ(box.back().substr(0, box.back().rfind('\t')), "確認\t初期化してもよろしいですか？");
    }
    EXPECT_EQ(g_nScreenMode, c.reset ? 0 : 1);
    EXPECT_EQ(g_nTextSpeed, c.reset ? 3 : 0);
    EXPECT_EQ(g_nBgmVolume, c.reset ? 60 : 10);
    EXPECT_EQ(g_nAutoMsPerChar, c.reset ? 50 : 0);
    EXPECT_EQ(g_anSpeakerVolume[0], c.reset ? 20 : 90);
    EXPECT_EQ(g_abSpeakerVoiceOn[5], c.reset ? 1 : 0);
    // The page shows what the settings are now; the face applies when the screen closes.
    EXPECT_EQ(Screen().Row(kTextSpeed0 + 3).value, c.reset ? 1 : 0);
    EXPECT_EQ(Screen().Row(kDisplayWindow).value, c.reset ? 1 : 0);
    EXPECT_EQ(g_szFontFace, c.reset ? SJ("ＭＳ ゴシック") : SJ("IPAゴシック"));
    Picture("cfini_yn.abm", YesNoSheet(7));
  }
}

TEST_F(ConfigMode, TheFontChooserCyclesTheListAndTheMessageFontChangesOnClose) {
  ASSERT_GE(g_nFontCount, 2);
  const std::string first = g_apszFontList[0], second = g_apszFontList[1],
                    last = g_apszFontList[size_t(g_nFontCount - 1)];
  g_szFontFace = SJ("ＭＳ ゴシック");  // not in the list: the next arrow gives the first face
  struct Case {
    std::vector<int32_t> arrows;
    std::string face;
  } cases[] = {
      {{kFontNext}, first},
      {{kFontNext}, second},
      {{kFontPrev, kFontPrev}, last},
      {{kFontNext}, first},
  };
  for (const Case& c : cases) {
    Run([&] {
      uint32_t t = 200;
      for (int32_t row : c.arrows) Click(t, row), t += 300;
      DumpAt(t, "name");
      return t + 100;
    });
    EXPECT_EQ(g_szFontFace, c.face);
    EXPECT_EQ(std::string(g_AntiFont.Font().lfFaceName), c.face);
    EXPECT_EQ(g_nFontWidth, g_AntiFont.Advance());
    // The name is drawn in white in its box (the page's blue is far below).
    const DumpImage name = Dumped("name");
    ASSERT_TRUE(name.ok);
    int white = 0;
    for (int y = 540; y < 576; ++y)
      for (int x = 184; x < 400; ++x) white += name.at(x, y)[0] >= 230 && name.at(x, y)[2] >= 230;
    EXPECT_GT(white, 20);
  }
  // An empty list offers nothing, and the face stays.
  const int32_t count = g_nFontCount;
  g_nFontCount = 0;
  Run([&] {
    Click(200, kFontNext);
    Click(500, kFontPrev);
    return 800;
  });
  g_nFontCount = count;
  EXPECT_EQ(g_szFontFace, first);
  EXPECT_EQ(Screen().FontIndex(), -1);
}

// Escape and the maximise command switch the display mode while the screen runs, and the page-0
// radio follows.
TEST_F(ConfigMode, EscapeAndMaximiseSwitchTheModeAndTheRadioFollows) {
  SetScreenMode(nullptr, 1);
  ClickProbe maximise;
  int32_t radio_after = -1;
  maximise.on_click = [&] {
    if (g_nScreenMode == 0) {
      plat::post_message(q->m_hWnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    } else if (radio_after == -1) {
      radio_after = Screen().Row(kDisplayFull).value;
    }
  };
  q->m_pWindow->HookList().Add(&maximise);
  Run([&] {
    DumpAt(150, "full");
    KeyAt(200, "ESCAPE");
    DumpAt(1000, "window");
    ClickAt(1100, 640, 110);  // on nothing: the maximise command comes
    ClickAt(2000, 640, 110);
    return 2200;
  });
  q->m_pWindow->HookList().Remove(&maximise);
  EXPECT_EQ(g_nScreenMode, 1);
  EXPECT_EQ(radio_after, 1);
  const Bgr selected = ColourOf(CellColour(kChip, kRadioCell, 2)), normal = ColourOf(CellColour(kChip, kRadioCell, 0));
  const DumpImage full = Dumped("full"), window = Dumped("window");
  ASSERT_TRUE(full.ok && window.ok);
  auto px = [](const DumpImage& d, POINT p) {
    const uint8_t* b = d.at(p.x, p.y);
    return Bgr{b[2], b[1], b[0]};
  };
  EXPECT_TRUE(Near(px(full, Centre(kDisplayFull)), selected));
  EXPECT_TRUE(Near(px(full, Centre(kDisplayWindow)), normal));
  EXPECT_TRUE(Near(px(window, Centre(kDisplayWindow)), selected));
  EXPECT_TRUE(Near(px(window, Centre(kDisplayFull)), normal));
}

// A system.dat whose every word is out of range (and whose face has no end) starts with the
// defaults, and the screen shows them.
class ConfigFromBadFile : public ConfigMode {
 protected:
  void BeforeStart() override { game.Write("save/system.dat", std::string(1292, '\xFF')); }
};

TEST_F(ConfigFromBadFile, TheScreenShowsTheDefaults) {
  Run([&] {
    DumpAt(150, "page0");
    Click(200, kTab1);
    DumpAt(450, "page1");
    return 500;
  });
  const CConfigMode& s = Screen();
  for (int32_t row : std::initializer_list<int32_t>{kDisplayWindow, kEffectsShown, kGlideOff, kTextSpeed0 + 3, kSkipReadOn, kClickStopsOff, kDuckOff,
                      kGroup0Set, kGroup1Set})
    EXPECT_EQ(s.Row(row).value, 1) << row;
  EXPECT_EQ(s.KnobOf(kAutoSpeed), 25);
  EXPECT_EQ(s.KnobOf(kOpacity), 70);
  EXPECT_EQ(s.KnobOf(kBgmLevel), 60);
  EXPECT_EQ(s.KnobOf(kVoiceLevel), 0);
  EXPECT_EQ(s.KnobOf(kSeLevel), 50);
  EXPECT_EQ(s.KnobOf(kSpeaker36), 20);
  EXPECT_EQ(s.KnobOf(kSpeaker38), 22);
  EXPECT_EQ(s.KnobOf(kSpeaker40), 23);
  for (int32_t row : std::initializer_list<int32_t>{kBgmSwitch, kVoiceSwitch, kSeSwitch, kSpeaker37, kSpeaker39, kSpeaker41})
    EXPECT_EQ(s.Row(row).value, 0) << row;
  EXPECT_EQ(s.Working().szFontFace, SJ("ＭＳ ゴシック"));
  const DumpImage page0 = Dumped("page0"), page1 = Dumped("page1");
  ASSERT_TRUE(page0.ok && page1.ok);
  const POINT c = Centre(kTextSpeed0 + 3);
  EXPECT_NEAR(page0.at(c.x, c.y)[2], CellColour(kChip, kRadioCell, 2).b, 2);
  const ModeButton& bgm = kConfigRowsTable[kBgmLevel];
  EXPECT_NEAR(page1.at(bgm.x + KnobOffset(60, 1) + 8, bgm.y + 20)[2], CellColour(kChip, kKnobCell, 0).b, 2);
  const POINT t = Centre(kBgmSwitch);
  EXPECT_NEAR(page1.at(t.x, t.y)[2], CellColour(kChip, kToggleCell, 0).b, 2);
}

}  // namespace
