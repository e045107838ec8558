// The brand logo before the game's first frame, through qor-headless: its fades and holds on the
// virtual clock, the first hold lasting while the logo sound plays, and what the cancel key, the
// decide key and Ctrl do to it. The game's first line sets the caption, which tells when the logo
// ended.
#include <set>

#include "script/system_data.h"
#include "tests/play/fixture_game.h"
#include "tests/screens/screen_fixture.h"

namespace {

using screen_test::FlatBmp;
using Files = std::vector<std::pair<std::string, Bytes>>;

// The logo sound `seconds` long; with `effects_on` false the player has switched sound effects
// off, so the logo plays nothing.
Files Sounds(double seconds, bool effects_on = true) {
  Files f = screen_test::ScreenSounds(seconds);
  ApplyDefaultSettings();
  g_bSeOn = effects_on ? 1 : 0;
  const std::vector<uint8_t> sys = BuildSystemData();
  ApplyDefaultSettings();
  f.push_back({"save/system.dat", Bytes(sys.begin(), sys.end())});
  return f;
}

// The two logos in flat colours (B, G, R), so that every fade step is one value of the table.
constexpr uint8_t kLogo1[3] = {40, 120, 200}, kLogo2[3] = {200, 100, 60};

std::vector<FixturePicture> Logos(bool second = true) {
  std::vector<FixturePicture> p = {{"ld_logo.bmp", Store::kLoose, FlatBmp(kLogo1[0], kLogo1[1], kLogo1[2])}};
  if (second) p.push_back({"ld_logo2.bmp", Store::kMember, FlatBmp(kLogo2[0], kLogo2[1], kLogo2[2])});
  return p;
}

const char* kScript = "::START\n\ntitle(\"game\")\nwait(100000)\n";

int Mul(int m, int v) { return (v * (m + 1)) >> 8; }

class BlandLogo : public FixtureGame {
 protected:
  // When the game began: the caption its first line set.
  static int GameStart(const PlayRun& r) { return r.First("caption", "game"); }
  static int Red(const PlayRun& r, const std::string& dump) {
    const DumpImage img = r.Dump(dump);
    EXPECT_TRUE(img.ok) << dump;
    return img.ok ? img.at(640, 360)[0] : -1;
  }
};

TEST_F(BlandLogo, FadesInHoldsAndFadesOutBothLogosOnTheClock) {
  enum Phase { kIn1, kHold1, kOut1, kIn2, kHold2, kOut2, kBlack };
  // 31 steps of 8 in (16 ms each here: a pump, then 15 ms), a second's hold (no sound here), 15
  // steps of 16 out; the same for the second logo.
  const struct {
    int ms;
    Phase phase;
  } probes[] = {{100, kIn1},  {300, kIn1},  {800, kHold1}, {1300, kHold1}, {1560, kOut1}, {1680, kOut1}, {1900, kIn2},
                {2100, kIn2}, {2600, kHold2}, {3100, kHold2}, {3300, kOut2}, {3420, kOut2}, {3550, kBlack}};
  std::string input;
  for (const auto& p : probes) input += std::to_string(p.ms) + " dump at" + std::to_string(p.ms) + "\n";
  const PlayRun r = Play("whole", kScript, Logos(), input, 3700, Sounds(0.5, false));
  const int start = GameStart(r);
  EXPECT_GE(start, 2 * (31 * 15 + 1000 + 15 * 15));
  EXPECT_LE(start, 3550);
  auto values = [](int v, int first, int step, int count) {
    std::set<int> out;
    for (int k = 0; k < count; ++k) out.insert(Mul(first + step * k, v));
    return out;
  };
  const std::set<int> in1 = values(kLogo1[2], 8, 8, 31), out1 = values(kLogo1[2], 240, -16, 15),
                      in2 = values(kLogo2[2], 8, 8, 31), out2 = values(kLogo2[2], 240, -16, 15);
  int last = -1;
  for (const auto& p : probes) {
    SCOPED_TRACE(p.ms);
    const int red = Red(r, "at" + std::to_string(p.ms));
    switch (p.phase) {
      case kIn1: EXPECT_TRUE(in1.count(red) && red < kLogo1[2]) << red; break;
      case kHold1: EXPECT_EQ(red, kLogo1[2]); break;
      case kOut1: EXPECT_TRUE(out1.count(red) && red < kLogo1[2]) << red; break;
      case kIn2: EXPECT_TRUE(in2.count(red) && red < kLogo2[2]) << red; break;
      case kHold2: EXPECT_EQ(red, kLogo2[2]); break;
      case kOut2: EXPECT_TRUE(out2.count(red) && red < kLogo2[2]) << red; break;
      case kBlack: EXPECT_EQ(red, 0); break;
    }
    // Within a fade the picture moves one way only.
    if (p.phase == kIn1 || p.phase == kIn2) {
      EXPECT_GT(red, p.ms == 100 || p.ms == 1900 ? -1 : last);
    } else if (p.phase == kOut1 || p.phase == kOut2) {
      EXPECT_LT(red, p.ms == 1560 || p.ms == 3300 ? 256 : last);
    }
    last = red;
  }
  EXPECT_TRUE(r.Fields("box").empty());
}

// A logo sound of 2 s: the first logo stays until it has ended and a second longer.
TEST_F(BlandLogo, TheFirstLogoStaysWhileItsSoundPlaysAndASecondLonger) {
  const PlayRun r = Play("sound", kScript, Logos(), "2600 dump held\n", 7000, Sounds(2.0));
  EXPECT_TRUE(r.Fields("box").empty());
  const int played = r.First("sound", "3\tplay\taa_sys00.wav"), ended = r.First("sound", "3\tend\taa_sys00.wav");
  // It starts once the first logo is in (31 steps), and the game after the rest of the logos.
  EXPECT_GE(played, 31 * 15);
  EXPECT_LE(played, 31 * 17);
  ASSERT_GE(ended, played + 2000);
  const int start = GameStart(r);
  EXPECT_GE(start, ended + 1000 + 15 * 15 + 31 * 15 + 1000);
  EXPECT_LE(start, ended + 1000 + 2 * (15 * 17 + 31 * 17) + 1000 + 100);
  // Past the quiet logo's second, the first logo still shows while the sound plays.
  EXPECT_EQ(Red(r, "held"), kLogo1[2]);
}

TEST_F(BlandLogo, CancelDecideAndCtrlCutItAsTheyShould) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<FixturePicture> pictures;
    bool effects_on;
    int from, to;  // when the game began
    bool played;   // the logo sound was heard
  } cases[] = {
      // Cancel during the first fade-in ends the screen after that step, with no sound.
      {"cancel", "100 key down SPACE\n150 key up SPACE\n", Logos(), true, 100, 160, false},
      // Cancel in the first hold ends it at once.
      {"cancel in the hold", "900 key down SPACE\n950 key up SPACE\n", Logos(), false, 900, 920, false},
      // Decide does nothing during the holds.
      {"decide in the hold", "800 key down RETURN\n850 key up RETURN\n", Logos(), false, 3400, 3550, false},
      // Ctrl cuts each fade after one step, passes both holds and skips the sound.
      {"Ctrl", "0 key down LCTRL\n3000 key up LCTRL\n", Logos(), true, 1, 300, false},
      {"no logo", "", {}, true, 0, 20, false},
      // Without the second logo the screen ends after the first one's fade-out; its sound
      // played (0.5 s, its end noticed within a second).
      {"no second logo", "", Logos(false), true, 500 + 500 + 1000 + 240, 500 + 1500 + 1000 + 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayRun r = Play(c.name, kScript, c.pictures, c.input, 4000, Sounds(0.5, c.effects_on));
    const int start = GameStart(r);
    EXPECT_GE(start, c.from);
    EXPECT_LE(start, c.to);
    EXPECT_EQ(r.First("sound", "3\tplay\taa_sys00") != -1, c.played);
    EXPECT_TRUE(r.Fields("box").empty());
  }
}

}  // namespace
