// The movie player: opening and what it reports, frames drawn at their times where SetPos puts
// them, the sound at the music level, the end, looping, pausing and the park handshake.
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

  // A picture of at least 1280x720 is full size.
  struct Case {
    int w, h, full;
  } cases[] = {{1280, 720, 1}, {1280, 718, 0}, {1278, 720, 0}};
  for (const Case& c : cases) {
    MovieSpec s;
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
