// The movie screen: a small MPEG-1 clip made by our writer plays at its position in every display
// mode and the screen closes at its end, a looping clip plays until cancel, the yes/no box over a
// playing movie pauses it and lets it go on, the sound follows the music level and switch, and a
// movie that cannot be opened is told and gives the game back at once with the worker parked.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "screens/config_apply.h"
#include "screens/movie_mode.h"
#include "platform/window.h"
#include "sound/sound_settings.h"
#include "tests/screens/screen_fixture.h"
#include "tools/writers/movie_writers.h"

namespace {

using namespace screen_test;

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
const Bgr kGrey = {64, 64, 64};

// 0.2 s each of red, green and blue at 25 frames a second, with a 1 kHz tone.
MovieRecipe Clip() {
  MovieRecipe s;
  s.width = 64;
  s.height = 48;
  s.fps = 25;
  for (const Rgb& c : {kRed, kGreen, kBlue}) s.frames.insert(s.frames.end(), 5, c);
  s.tone_hz = 1000;
  return s;
}
Bgr BgrOf(Rgb c) { return {c.b, c.g, c.r}; }

Bgr Px(const DumpImage& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[2], p[1], p[0]};
}
int Peak(const std::vector<int16_t>& s) {
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  return peak;
}

class MovieMode : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Bytes clip;
    std::string why;
    ASSERT_TRUE(WriteMpeg(Clip(), &clip, &why)) << why;
    game.Write("movie/clip.mpg", std::string(clip.begin(), clip.end()));
    m_clip = clip;
    plat::invalidate_path_cache();
  }
  void TearDown() override {
    Movie().Player().SetLoop(0);
    ScreenTest::TearDown();
  }

  CMovieMode& Movie() { return Screens()->movie; }
  Bgr WindowAt(int x, int y) {
    const uint8_t* p = plat::window_picture(q->m_hWnd) + (size_t(y) * 1280 + x) * 4;
    return {p[0], p[1], p[2]};
  }
  std::string PathOf(const std::string& name) { return g_szProgramDir + "\\movie\\" + name; }
  // The game's picture all grey, on the window too.
  void GreyGame() {
    FillDisplay(uint8_t(kGrey[0]), uint8_t(kGrey[1]), uint8_t(kGrey[2]));
    PresentRect(0, 0, 0, 0, 1280, 720, nullptr);
    PresentScreen();
  }
  // Plays the movie through the runner; the virtual time it took.
  uint32_t Play(const std::string& name, int32_t x, int32_t y) {
    const uint32_t start = Now();
    q->RunMovieMode(PathOf(name), x, y);
    return Now() - start;
  }
  // What the screen leaves: the worker parked, the loop presenting again, the game's picture
  // on the window, the menu given back.
  void ExpectGameBack(const std::string& what) {
    EXPECT_EQ(Movie().Player().ThreadRunFlag(), 0) << what;
    EXPECT_EQ(Movie().m_bPresent, 1) << what;
    EXPECT_EQ(q->m_bInModal, 0) << what;
    EXPECT_TRUE(Near(WindowAt(232, 124), kGrey)) << what;
  }

  Bytes m_clip;
};

TEST_F(MovieMode, PlaysAtItsPlaceInEachDisplayModeAndClosesAtItsEnd) {
  for (int mode : {0, 2, 1}) {
    SCOPED_TRACE("display mode " + std::to_string(mode));
    SetScreenMode(q->m_hWnd, mode);
    GreyGame();
    for (auto [ms, name] : {std::pair{100, "red"}, {300, "green"}, {500, "blue"}}) At(ms, std::string("dump ") + name + " window");
    const uint32_t took = Play("clip.mpg", 200, 100);
    // The clip's 0.6 s, its last frame's tick and the closing.
    EXPECT_GE(took, 600u);
    EXPECT_LE(took, 800u);
    for (auto [name, colour] : {std::pair{"red", kRed}, {"green", kGreen}, {"blue", kBlue}}) {
      const DumpImage img = Dumped(name);
      ASSERT_TRUE(img.ok) << name;
      EXPECT_TRUE(Near(Px(img, 232, 124), BgrOf(colour), 12)) << name;
      // The game around the video stays as it was.
      EXPECT_TRUE(Near(Px(img, 190, 124), kGrey)) << name;
      EXPECT_TRUE(Near(Px(img, 232, 160), kGrey)) << name;
    }
    ExpectGameBack("mode " + std::to_string(mode));
    EXPECT_TRUE(Log("box").empty());
  }
  SetScreenMode(q->m_hWnd, 0);
}

TEST_F(MovieMode, ALoopingMoviePlaysUntilCancelAndDecideDoesNothing) {
  Movie().Player().SetLoop(1);
  GreyGame();
  ClickAt(400, 640, 360);                    // decide: nothing
  At(1450, "dump again window");             // the second time round began at 0.6 s... and 1.2 s
  At(1500, "button right down");             // cancel
  At(1600, "button right up");
  const uint32_t took = Play("clip.mpg", 200, 100);
  EXPECT_GE(took, 1500u);
  EXPECT_LE(took, 1600u);
  // 1.45 s is 0.25 s into the third time round: green.
  EXPECT_TRUE(Near(Px(Dumped("again"), 232, 124), BgrOf(kGreen), 12));
  ExpectGameBack("cancelled");
}

TEST_F(MovieMode, TheYesNoBoxOverAPlayingMoviePausesItAndLetsItGoOn) {
  Picture("end_yn.abm", YesNoSheet(5));
  GreyGame();
  // The window's close button asks to quit over the movie (its first, red part); No.
  At(100, "close");
  At(500, "dump asking window");
  At(800, "dump still window");
  ClickAt(900, 748, 410);
  At(1350, "dump resumed window");
  const uint32_t took = Play("clip.mpg", 40, 600);
  const DumpImage asking = Dumped("asking"), still = Dumped("still"), resumed = Dumped("resumed");
  ASSERT_TRUE(asking.ok && still.ok && resumed.ok);
  // The frame shown behind the box undimmed, the box over the rest, and no frame further while
  // the box asks.
  EXPECT_TRUE(Near(Px(asking, 72, 624), BgrOf(kRed), 12));
  EXPECT_TRUE(Near(Px(asking, 640, 200), ColourOf(CellColour(5, 0, 0))));
  EXPECT_TRUE(Near(Px(still, 72, 624), BgrOf(kRed), 12));
  // Once answered, the game comes back around the movie, which plays on: green by now.
  EXPECT_TRUE(Near(Px(resumed, 640, 200), kGrey));
  EXPECT_TRUE(Near(Px(resumed, 72, 624), BgrOf(kGreen), 12));
  // The clip went on from where it stopped: its 0.6 s and the time the box took.
  EXPECT_GE(took, 600u + 800u);
  EXPECT_LE(took, 600u + 1300u);
  EXPECT_EQ(q->m_bQuit, 0);
  ExpectGameBack("after the box");
}

TEST_F(MovieMode, TheSoundFollowsTheMusicLevelAndSwitch) {
  runner->Audio().SetCapture(true);
  auto peak_of = [&](const char* what) {
    runner->Audio().ClearCaptured();
    Play("clip.mpg", 0, 0);
    const int p = Peak(runner->Audio().Captured());
    SCOPED_TRACE(what);
    return p;
  };
  ApplyBgmLevel(0);
  const int loud = peak_of("level 0");
  ApplyBgmLevel(60);
  EXPECT_EQ(Movie().Player().GetVolume(), 60);
  const int quiet = peak_of("level 60");
  ApplyBgmSwitch(0);
  const int off = peak_of("music off");
  EXPECT_EQ(Movie().Player().GetVolume(), 60);
  ApplyBgmSwitch(1);
  const int back = peak_of("music on again");
  ApplyBgmLevel(0);
  // Level 60 is -18 dB.
  EXPECT_GT(loud, 8000);
  EXPECT_NEAR(double(quiet) / loud, std::pow(10.0, -18.0 / 20), 0.03);
  EXPECT_LT(off, 30);
  EXPECT_NEAR(double(back) / loud, std::pow(10.0, -18.0 / 20), 0.03);
}

TEST_F(MovieMode, AMovieThatCannotBeOpenedIsToldAndTheGameComesBackAtOnce) {
  game.Write("movie/text.mpg", "not a movie");
  game.Write("movie/cut.mpg", std::string(m_clip.begin(), m_clip.begin() + 3000));
  plat::invalidate_path_cache();
  struct Case {
    const char* name;
    bool told;
    uint32_t at_most;
  } cases[] = {{"missing.mpg", true, 100}, {"text.mpg", true, 100}, {"cut.mpg", false, 800}};
  for (const Case& c : cases) {
    GreyGame();
    m_logStart = runner->LogLines().size();
    const uint32_t took = Play(c.name, 200, 100);
    EXPECT_LE(took, c.at_most) << c.name;
    const std::vector<std::string> boxes = Log("box");
    if (c.told) {
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      EXPECT_NE(boxes[0].find("QOR\tムービーの読み込みエラーです。\\n"), std::string::npos) << boxes[0];
      EXPECT_NE(boxes[0].find(std::string("\\movie\\") + c.name), std::string::npos) << boxes[0];
    }
    ExpectGameBack(c.name);
  }
}

}  // namespace
