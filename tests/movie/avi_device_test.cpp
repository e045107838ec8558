// AVI playback over the window: the device's answers, the child picture covering what the game
// draws under it, the last picture staying, and StopAvi taking it all away.
#include "platform/media/avi_device.h"
#include "sound/avi_player.h"
#include "tests/movie/movie_fixture.h"
#include "tests/movie/tiny_avi.h"

namespace {

// Reads two opposite corners, a point near the top and the centre, one letter each. Four equal
// letters mean that the picture reaches the edges of the 1280x720 area.
std::string Colours() {
  std::string s;
  for (auto [x, y] : {std::pair{0, 0}, {640, 10}, {640, 360}, {1279, 719}}) s += MovieTest::At(x, y);
  return s;
}

}  // namespace

TEST_F(MovieTest, AnAviCoversTheWindowUntilItIsStopped) {
  const std::string avi = Put("tiny.avi", WriteAvi(TinyAvi()));
  EXPECT_EQ(StopAvi(), 0) << "nothing to stop";
  ASSERT_EQ(g_nAviDevice, 0);
  // StopAvi takes no argument and works on g_nAviDevice, so the device number has to be stored in
  // that very variable for the later stop to find it.
  ASSERT_EQ(PlayAvi(g_hWnd, &g_nAviDevice, avi), 0);
  EXPECT_NE(g_nAviDevice, 0);
  Wait(50);
  EXPECT_EQ(Colours(), "rrrr") << "scaled over the whole client area";
  // What the game draws under it stays under it.
  std::vector<uint8_t> green(size_t(200) * 100 * 4, 0);
  // Pixels are four bytes in blue, green, red order, so byte 1 of each is the green one.
  for (size_t i = 1; i < green.size(); i += 4) green[i] = 255;
  // The source is 200x100 with rows of 800 bytes, drawn at 600,330. It covers x 600 to 799 and y
  // 330 to 429 and so includes the probed point 640,360.
  plat::blit_to_window(g_hWnd, green.data(), 200, 100, 800, 600, 330, 200, 100, 0, 0);
  EXPECT_EQ(At(640, 360), 'r');
  Wait(400);
  EXPECT_EQ(Colours(), "bbbb");
  Wait(1000);
  EXPECT_EQ(Colours(), "bbbb") << "the last picture stays";
  // Its sound played, at full volume whatever the music level.
  g_nBgmVolume = 100;
  // SetUp clears the captured sound, so the whole capture belongs to this test.
  EXPECT_GT(Rms(0, CapturedFrames()), 1000);

  plat::Msg m;
  // Empties the queue first, so that a WM_PAINT found after StopAvi can only come from the stop.
  while (plat::peek_message(m)) {
  }
  EXPECT_EQ(StopAvi(), 0);
  EXPECT_EQ(g_nAviDevice, 0);
  EXPECT_EQ(plat::media::avi_open_count(), 0u);
  EXPECT_EQ(plat::overlay_rect(g_hWnd).right, 0) << "the child picture is gone";
  bool paint = false;
  while (plat::peek_message(m)) paint |= m.message == WM_PAINT;
  EXPECT_TRUE(paint) << "the window paints what lay under it";
  // The same drawing as before, which now reaches the visible picture because no child picture
  // covers it.
  plat::blit_to_window(g_hWnd, green.data(), 200, 100, 800, 600, 330, 200, 100, 0, 0);
  EXPECT_EQ(At(640, 360), 'g');
  EXPECT_EQ(StopAvi(), 0) << "a second stop does nothing";
  EXPECT_TRUE(Logged("box").empty());
}

TEST_F(MovieTest, AnAviThatCannotPlayLeavesNoDevice) {
  const size_t before = plat::media::avi_open_count();
  EXPECT_NE(PlayAvi(g_hWnd, &g_nAviDevice, m_dir.string() + "\\none.avi"), 0);
  EXPECT_EQ(g_nAviDevice, 0);
  // These four bytes are how an AVI file begins, but no header or stream follows them.
  EXPECT_NE(PlayAvi(g_hWnd, &g_nAviDevice, Put("text.avi", Bytes{'R', 'I', 'F', 'F'})), 0);
  EXPECT_EQ(g_nAviDevice, 0);
  MovieRecipe sound = TinyAvi();
  // Without frames the recipe gives a file of sound only. It is MPEG data under an .avi name, and
  // the error expected below is the one for a missing picture, so the content was understood
  // despite the name.
  sound.frames.clear();
  sound.sound_seconds = 0.3;
  sound.rate = 44100;
  Bytes mpg;
  std::string why;
  ASSERT_TRUE(WriteMpeg(sound, &mpg, &why)) << why;
  EXPECT_EQ(PlayAvi(g_hWnd, &g_nAviDevice, Put("sound.avi", mpg)), int32_t(plat::media::kAviErrNoPicture));
  EXPECT_EQ(g_nAviDevice, 0);
  EXPECT_EQ(plat::media::avi_open_count(), before);
  EXPECT_EQ(plat::overlay_rect(g_hWnd).right, 0);
  uint32_t id = 0;
  // The file itself is playable, so the refusal can only be due to the device type; "avivideo" is
  // the type that opens.
  EXPECT_EQ(plat::media::avi_open(g_hWnd, "waveaudio", Put("tiny.avi", WriteAvi(TinyAvi())), nullptr, &id),
            plat::media::kAviErrBadType);
  EXPECT_EQ(plat::media::avi_stop(12345), plat::media::kAviErrBadDevice);
  EXPECT_TRUE(Logged("box").empty()) << "the avi command tells nobody: " << (Logged("box").empty() ? "" : Logged("box")[0]);
}

TEST_F(MovieTest, ASecondAviEndsTheFirst) {
  const std::string avi = Put("tiny.avi", WriteAvi(TinyAvi()));
  ASSERT_EQ(PlayAvi(g_hWnd, &g_nAviDevice, avi), 0);
  const int32_t first = g_nAviDevice;
  // The variable still holds the first device when the second starts. PlayAvi has to close that
  // one before overwriting the number, since nothing else could reach it afterwards.
  ASSERT_EQ(PlayAvi(g_hWnd, &g_nAviDevice, avi), 0);
  EXPECT_NE(g_nAviDevice, first);
  EXPECT_EQ(plat::media::avi_open_count(), 1u) << "the first device was closed, not lost";
  EXPECT_EQ(StopAvi(), 0);
  EXPECT_EQ(plat::media::avi_open_count(), 0u);
}
