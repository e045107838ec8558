// Movies that cannot be played: each fails with its box, leaves nothing open and no device or
// thread behind; a machine without sound plays movies silent; many openings leak nothing.
#include <sys/resource.h>

#include "platform/media/avi_device.h"
#include "tests/movie/movie_fixture.h"

// How many threads the process has.
static size_t ThreadCount() {
  size_t n = 0;
  // Linux keeps one entry in this directory for each thread of the process, so counting entries
  // counts threads.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// How much of the process is in memory, in KiB.
static long ResidentKiB() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  // The first two fields of statm are the total and the resident size, both in pages. With pages
  // of 4096 bytes, 5000 resident pages come out as 20000 KiB.
  f >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(MovieTest, FilesThatAreNoMovieFailWithTheReadingError) {
  CDirectShow& p = Player();
  Bytes clip;
  std::string why;
  ASSERT_TRUE(WriteMpeg(Clip(), &clip, &why)) << why;
  const std::string text = Put("text.mpg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
  const std::string empty = Put("empty.mpg", Bytes{});
  // The first 64 bytes of a good clip: it starts as a movie should but breaks off almost at once.
  const std::string head = Put("head.mpg", Bytes(clip.begin(), clip.begin() + 64));
  const std::string missing = m_dir.string() + "\\none.mpg";
  // Counted after Player() has started its worker, so the worker is part of the expected number
  // and only what a failed opening adds would show.
  const size_t threads = ThreadCount();
  // One player takes all four files in turn, so a failed Open must also leave it fit for the next
  // one.
  for (const std::string& path : {missing, text, empty, head}) {
    const size_t boxes = Logged("box").size();
    EXPECT_EQ(p.Open(path), -1) << path;
    // Exactly one box for each failure: a second box from a later step of the same opening would
    // fail here.
    ASSERT_EQ(Logged("box").size(), boxes + 1) << path;
    EXPECT_EQ(Logged("box").back(), Warning("ムービーの読み込みエラーです。\n" + path));
    EXPECT_EQ(p.HasVideo(), 0);
    EXPECT_EQ(p.HasAudio(), 0);
    EXPECT_EQ(p.VideoReadyFlag()->load(), 0);
    // Nothing is open: every operation answers as for no stream.
    EXPECT_EQ(p.Play(), -1);
    EXPECT_EQ(p.Pause(), -1);
    EXPECT_EQ(p.Resume(), -1);
    EXPECT_EQ(p.IsRunning(), 0);
    // -1 means that no stream is open; an opened movie that has not started reports 0 instead.
    EXPECT_EQ(p.GetTimeMs(), -1);
    EXPECT_EQ(p.GetDurationMs(), -1);
    EXPECT_EQ(p.GetFrame(), -1);
    EXPECT_EQ(p.SeekMs(0), -1);
    EXPECT_EQ(ThreadCount(), threads) << "nothing is left running";
  }
  // A file of sound only has no picture format.
  MovieRecipe sound;
  sound.tone_hz = 440;
  sound.sound_seconds = 0.5;
  // This file can be read as a movie, so it gets past the reading error and fails one stage later,
  // with the initialisation box.
  EXPECT_EQ(p.Open(Mpeg("sound.mpg", sound)), -1);
  EXPECT_EQ(Logged("box").back(), Warning("ムービーの初期化エラーです。\nm_pDDStream->GetFormat()\nドライバを最新の物に更新してください。"));
}

TEST_F(MovieTest, ATruncatedMoviePlaysWhatItHasThenEnds) {
  CDirectShow& p = Player();
  p.SetPos(0, 0);
  Bytes clip;
  std::string why;
  ASSERT_TRUE(WriteMpeg(Clip(), &clip, &why)) << why;
  clip.resize(clip.size() / 3);
  ASSERT_EQ(p.Open(Put("cut.mpg", clip)), 0);
  // Player() hands the worker over parked. Unless it is set running, no frame is drawn however
  // long the stream plays.
  p.SetThreadRunning(1);
  ASSERT_EQ(p.Play(), 0);
  Wait(100);
  EXPECT_EQ(At(32, 24), 'r');
  // Longer than the uncut 1.2-second clip, so the movie must have ended wherever the cut fell.
  Wait(2000);
  EXPECT_EQ(p.IsPaused(), 1) << "the end of what there is ends the movie";
  EXPECT_TRUE(Logged("box").empty());
}

TEST_F(MovieTest, OperationsWithNothingOpen) {
  CDirectShow& p = Player();
  const uint32_t t0 = plat::time_ms();
  EXPECT_EQ(p.Close(), 0);
  // An exact comparison works because time here is virtual and advances only by what is slept.
  EXPECT_EQ(plat::time_ms() - t0, 50u) << "Close waits 50 ms for the sound to fall silent";
  EXPECT_EQ(p.ThreadRunFlag(), 0) << "Close on a fresh player leaves the worker as it was";
  // The result is -1 and the level is kept all the same. With an open movie it is different: a
  // level that the audio control refuses is not stored.
  EXPECT_EQ(p.SetVolume(40), -1) << "no audio control: the level is stored";
  EXPECT_EQ(p.GetVolume(), 40);
  EXPECT_EQ(p.IsPaused(), 0);
  EXPECT_EQ(p.GetLoop(), 0);
  RECT r;
  p.SetPos(7, 9);
  p.GetRect(&r);
  EXPECT_EQ(r.left, 7);
  // With no picture the width is 0, so the right edge equals the left.
  EXPECT_EQ(r.right, 7);

  // Without the DirectDraw holder nothing can be shown.
  m_dd.Release();
  // g_App still points at the holder, so Open has to notice that the holder is empty and cannot
  // rely on a null pointer.
  EXPECT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), -1);
  EXPECT_EQ(Logged("box").back(), Warning("DirectDrawオブジェクト作成に失敗しています。\nムービー再生を中止します。"));
}

TEST_F(MovieTest, WithoutASoundDeviceTheMoviePlaysSilent) {
  g_SoundPlayer.Release();
  Out().SetAvailable(false);
  g_bSoundReady = g_SoundPlayer.Create(nullptr);
  ASSERT_EQ(g_bSoundReady, 0);
  // Starts the log after the failed sound set-up, so that the single box counted below is the one
  // from Open.
  m_logStart = s_runner->LogLines().size();
  CDirectShow& p = Player();
  p.SetPos(0, 0);
  // Missing sound is reported in a box but does not fail the opening, unlike a missing picture.
  ASSERT_EQ(p.Open(Mpeg("rgb.mpg", Clip())), 0);
  ASSERT_EQ(Logged("box").size(), 1u);
  EXPECT_EQ(Logged("box").back(), Warning("ムービーの初期化エラーです。\nm_pAMMultiMediaStream->AddMediaStream( "
                                          "&MSPID_PrimaryAudio )\nドライバを最新の物に更新してください。"));
  p.SetThreadRunning(1);
  ASSERT_EQ(p.Play(), 0);
  Wait(500);
  // At 25 pictures a second each lasts 40 ms, so the ten green ones run from 400 to 800 ms and 500
  // ms falls among them.
  EXPECT_EQ(At(32, 24), 'g');
  EXPECT_EQ(p.SetVolume(30), 0);
}

TEST_F(MovieTest, AThousandOpeningsLeaveNothingBehind) {
  CDirectShow& p = Player();
  const std::string clip = Mpeg("rgb.mpg", Clip());
  const std::string avi = Put("tiny.avi", WriteAvi(Clip()));
  // The sound output is not kept, so that what stays in memory is the players' own.
  Out().SetCapture(false);
  const size_t threads = ThreadCount();
  long before = 0, half = 0;
  for (int i = 0; i < 1000; ++i) {
    // The first reading waits for 100 openings, so that memory taken once at the start is already
    // in it and growth between the readings stands out.
    if (i == 100) before = ResidentKiB();
    if (i == 500) half = ResidentKiB();
    ASSERT_EQ(p.Open(clip), 0);
    // One round in ten plays the movie and another one in ten, at remainder 5, opens an AVI, which
    // makes 100 of each.
    if (i % 10 == 0) {
      // Some are played a little, paused behind a box and closed while running.
      p.SetThreadRunning(1);
      p.Play();
      Wait(60);
      p.PauseSuspended();
      p.Resume();
      Wait(30);
    }
    ASSERT_EQ(p.Close(), 0);
    if (i % 10 == 5) {
      uint32_t id = 0;
      // The number goes into a local variable, so StopAvi would not find this device and avi_close
      // has to be given the number itself.
      ASSERT_EQ(plat::media::avi_open(g_hWnd, "avivideo", avi, g_SoundPlayer.Device(), &id), 0u);
      plat::media::avi_put(id, RECT{0, 0, 1280, 720});
      plat::media::avi_play(id);
      Wait(30);
      plat::media::avi_close(id);
    }
  }
  EXPECT_EQ(plat::media::avi_open_count(), 0u);
  EXPECT_EQ(ThreadCount(), threads) << "every AVI device's thread ended";
  const long after = ResidentKiB();
  // The memory figures are recorded and printed for the reader; the test passes or fails on the
  // open count and the thread count above.
  RecordProperty("resident_kib_100", std::to_string(before));
  RecordProperty("resident_kib_500", std::to_string(half));
  RecordProperty("resident_kib_1000", std::to_string(after));
  std::printf("resident memory after 100, 500 and 1000 openings: %ld, %ld, %ld KiB\n", before, half, after);
}
