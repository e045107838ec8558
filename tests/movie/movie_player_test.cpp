// The movie player: opening and what it reports, frames drawn at their times where SetPos puts
// them, the sound at the music level, the end, looping, pausing and the park handshake.
#include <cstdint>

#include "tests/movie/movie_fixture.h"

namespace {
constexpr int kX = 100, kY = 50;  // where the clip is drawn
// The middle of the clip's picture in the window.
char Middle() { return MovieTest::At(kX + 32, kY + 24); }
}  // namespace

TEST_F(MovieTest, OpenReportsTheMoviesFormat) {
  CDirectShow& p = Player();
  const std::string clip = Mpeg("rgb.mpg", Clip());
  ASSERT_EQ(p.Open(clip), 0);
  EXPECT_EQ(p.HasVideo(), 1);
  EXPECT_EQ(p.HasAudio(), 1);
  EXPECT_EQ(p.IsFullSize(), 0);
  EXPECT_NEAR(p.GetDurationMs(), 1200, 60);
  EXPECT_EQ(p.GetTimeMs(), 0);
  EXPECT_EQ(p.GetFrame(), 0);
  EXPECT_EQ(p.IsRunning(), 0) << "opening does not start playback";
  p.SetPos(kX, kY);
  RECT r;
  p.GetRect(&r);
  EXPECT_EQ(r.left, kX);
  EXPECT_EQ(r.top, kY);
  EXPECT_EQ(r.right, kX + 64);
  EXPECT_EQ(r.bottom, kY + 48);
  EXPECT_TRUE(Logged("box").empty());
  // A position from the script at the edge of the integers: the far corner wraps, nothing traps.
  p.SetPos(INT32_MAX, INT32_MIN + 1);
  p.GetRect(&r);
  EXPECT_EQ(r.right, INT32_MIN + 63);
  EXPECT_EQ(r.bottom, INT32_MIN + 49);
  p.SetPos(kX, kY);

  // A picture of at least 1280x720 is full size.
  struct Case {
    int w, h, full;
  } cases[] = {{1280, 720, 1}, {1280, 718, 0}, {1278, 720, 0}};
  for (const Case& c : cases) {
    MovieRecipe s;
    s.width = c.w;
    s.height = c.h;
    s.frames = {Rgb{128, 128, 128}, Rgb{128, 128, 128}};
    ASSERT_EQ(p.Open(Mpeg("size.mpg", s)), 0) << c.w << "x" << c.h;
    EXPECT_EQ(p.IsFullSize(), c.full) << c.w << "x" << c.h;
    p.GetRect(&r);
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
  }
}

TEST_F(MovieTest, FramesAreDrawnAtTheirTimesWhereThePlayerIsPlaced) {
  CDirectShow& p = Player();
  p.SetPos(kX, kY);
  ASSERT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), 0);
  p.SetThreadRunning(1);
  ASSERT_EQ(p.Play(), 0);
  EXPECT_EQ(p.IsRunning(), 1);
  std::string seen;
  for (uint32_t t : {100u, 500u, 900u}) {
    Wait(t - uint32_t(std::max(p.GetTimeMs(), 0)));
    seen += Middle();
  }
  EXPECT_EQ(seen, "rgb");
  // Only the picture's rectangle is drawn.
  EXPECT_EQ(At(kX - 1, kY + 24), 'k');
  EXPECT_EQ(At(kX + 64, kY + 24), 'k');
  EXPECT_EQ(At(kX + 32, kY - 1), 'k');
  EXPECT_EQ(At(kX + 32, kY + 48), 'k');
  EXPECT_EQ(At(kX, kY), 'b');
  EXPECT_EQ(At(kX + 63, kY + 47), 'b');
  EXPECT_EQ(p.GetFrame(), p.GetTimeMs() / 40);
}

TEST_F(MovieTest, AMovieEndsByItselfOrLoops) {
  CDirectShow& p = Player();
  p.SetPos(kX, kY);
  const std::string clip = Mpeg("rgb.mpg", Clip());
  ASSERT_EQ(p.Open(clip), 0);
  p.SetThreadRunning(1);
  ASSERT_EQ(p.Play(), 0);
  Wait(1500);
  EXPECT_EQ(p.IsPaused(), 1) << "the end of the stream pauses it";
  EXPECT_EQ(p.IsRunning(), 0);
  EXPECT_EQ(Middle(), 'b') << "the last frame stays";
  const int32_t at_end = p.GetTimeMs();
  Wait(300);
  EXPECT_EQ(p.GetTimeMs(), at_end);
  EXPECT_EQ(Middle(), 'b');

  EXPECT_EQ(p.SetLoop(1), 0);
  EXPECT_EQ(p.SetLoop(1), 1) << "the same value again changes nothing";
  EXPECT_EQ(p.GetLoop(), 1);
  ASSERT_EQ(p.Play(), 0);
  Wait(1300);
  EXPECT_EQ(p.IsPaused(), 0) << "a looping movie does not end";
  EXPECT_EQ(p.IsRunning(), 1);
  EXPECT_LT(p.GetTimeMs(), 400) << "it started again from the beginning";
  EXPECT_EQ(Middle(), 'r');
  Wait(400);
  EXPECT_EQ(Middle(), 'g');
}

TEST_F(MovieTest, PauseFreezesTheMovieAndResumeGoesOnFromThere) {
  CDirectShow& p = Player();
  p.SetPos(kX, kY);
  ASSERT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), 0);
  EXPECT_EQ(p.Pause(), -1) << "a stream that is not running cannot pause";
  EXPECT_EQ(p.IsPaused(), 0);
  EXPECT_EQ(p.Resume(), 0) << "nothing to resume";
  EXPECT_EQ(p.IsPaused(), 0);
  p.SetThreadRunning(1);
  ASSERT_EQ(p.Play(), 0);
  Wait(300);
  ASSERT_EQ(p.PauseSuspended(), 0);
  EXPECT_EQ(p.IsPaused(), 1);
  EXPECT_EQ(p.ThreadRunFlag(), 1) << "the worker runs again after the pause";
  const int32_t t = p.GetTimeMs();
  EXPECT_NEAR(t, 300, 40);
  Wait(1000);
  EXPECT_EQ(p.GetTimeMs(), t);
  EXPECT_EQ(Middle(), 'r');
  ASSERT_EQ(p.Resume(), 0);
  EXPECT_EQ(p.IsPaused(), 0);
  EXPECT_EQ(p.GetTimeMs(), t) << "it goes on from where it was paused";
  Wait(300);
  EXPECT_NEAR(p.GetTimeMs(), t + 300, 40);
  EXPECT_EQ(Middle(), 'g');

  // Seeking keeps the state it finds.
  EXPECT_EQ(p.SeekMs(900), 0);
  EXPECT_EQ(p.IsRunning(), 1);
  Wait(60);
  EXPECT_EQ(Middle(), 'b');
  ASSERT_EQ(p.Pause(), 0);
  EXPECT_EQ(p.SeekMs(100), 0);
  EXPECT_EQ(p.IsRunning(), 0);
  EXPECT_EQ(p.GetTimeMs(), 100);
}

TEST_F(MovieTest, AParkedWorkerDrawsNothingUntilItRunsAgain) {
  CDirectShow& p = Player();
  p.SetPos(kX, kY);
  ASSERT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), 0);
  ASSERT_EQ(p.Play(), 0);
  Wait(600);
  EXPECT_EQ(Middle(), 'k') << "the worker is parked: nothing is drawn while the stream runs";
  p.SetThreadRunning(1);
  Wait(60);
  EXPECT_EQ(Middle(), 'g');
  p.SetThreadRunning(0);
  p.SetThreadRunning(0);  // parking twice stacks nothing
  Wait(400);
  EXPECT_EQ(Middle(), 'g');
  p.SetThreadRunning(1);
  Wait(60);
  EXPECT_EQ(Middle(), 'b');
}

TEST_F(MovieTest, TheSoundPlaysAtTheMusicLevel) {
  CDirectShow& p = Player();
  ASSERT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), 0);
  p.SetThreadRunning(1);
  // The level maps to hundredths of a decibel as the sound channels do: 0 as it is, 60 at
  // -18 dB, 100 silent.
  struct Case {
    int32_t level;
    double gain;
  } cases[] = {{0, 1.0}, {60, 0.1259}, {100, 0.0}};
  double full = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(p.SetVolume(c.level), 0);
    EXPECT_EQ(p.GetVolume(), c.level);
    ASSERT_EQ(p.Play(), 0);
    const size_t from = CapturedFrames();
    Wait(800);
    // A stretch well inside the tone, past the start of the sound.
    const double rms = Rms(from + 4410, 22050);
    if (c.level == 0) {
      full = rms;
      EXPECT_NEAR(full, 12000 / std::sqrt(2.0), 1200) << "the tone reaches the output as it was written";
    } else {
      EXPECT_NEAR(rms, full * c.gain, full * 0.02) << "level " << c.level;
    }
  }
  // Music switched off: Play mutes the movie and keeps the level; switching music on applies it.
  g_bBgmOn = 0;
  EXPECT_EQ(p.SetVolume(0), 0);
  ASSERT_EQ(p.Play(), 0);
  size_t from = CapturedFrames();
  Wait(500);
  EXPECT_EQ(Rms(from + 4410, 8820), 0.0);
  EXPECT_EQ(p.GetVolume(), 0);
  g_bBgmOn = 1;
  EXPECT_EQ(p.SetVolume(p.GetVolume()), 0);
  from = CapturedFrames();
  Wait(300);
  EXPECT_GT(Rms(from + 4410, 4410), full * 0.9);
  // A level the audio control cannot take is refused and not stored.
  EXPECT_NE(p.SetVolume(150), 0);
  EXPECT_EQ(p.GetVolume(), 0);
}
