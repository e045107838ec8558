// The channels on the manual output: what a sound puts out sample for sample, when its end
// message comes, seamless repeats, Ogg from an archive member as from the whole file, the level
// scale, and the stop handshake.
#include <cmath>

#include "tests/sound/sound_fixture.h"

namespace {

using ChannelTest = SoundTest;
using qor_test::Tone;
using qor_test::VoiceWav;

// Source frame k of channel c of interleaved samples, 0 past the end.
int16_t At(const std::vector<int16_t>& s, int channels, size_t k, int c) {
  const size_t i = k * size_t(channels) + size_t(c < channels ? c : 0);
  return i < s.size() ? s[i] : 0;
}

// Checks the capture from output frame `from` against the source played at `rate`: at 44.1 kHz
// every frame is a source frame, at 22.05 kHz every even one.
void ExpectSource(const std::vector<int16_t>& src, int channels, uint32_t rate, size_t from, size_t frames,
                  size_t source_from = 0) {
  const size_t step = 44100 / rate;
  int bad = 0;
  for (size_t f = 0; f < frames && bad < 5; f += step) {
    const size_t k = source_from + f / step;
    if (SoundTest::L(from + f) != At(src, channels, k, 0) || SoundTest::R(from + f) != At(src, channels, k, 1)) {
      ADD_FAILURE() << "output frame " << from + f << ": " << SoundTest::L(from + f) << "," << SoundTest::R(from + f)
                    << " for source frame " << k << ": " << At(src, channels, k, 0) << "," << At(src, channels, k, 1);
      ++bad;
    }
  }
}

void ExpectSilence(size_t from, size_t frames) {
  for (size_t f = from; f < from + frames; ++f)
    if (SoundTest::L(f) != 0 || SoundTest::R(f) != 0) {
      ADD_FAILURE() << "sound at output frame " << f;
      return;
    }
}

}  // namespace

TEST_F(ChannelTest, ASoundComesOutAsItIsThenSilenceAndItsEndOneNotificationLater) {
  struct Case {
    int ch;
    uint32_t rate;
    int channels;
    double seconds;
    size_t end_frame;  // the end message comes when the mix reaches it
  } cases[] = {
      {0, 44100, 2, 1.5, 88200}, {0, 44100, 2, 0.3, 44100}, {0, 44100, 2, 1.0, 88200}, {0, 44100, 2, 3.2, 176400},
      {0, 44100, 2, 0.0, 44100}, {3, 22050, 2, 0.3, 44100}, {3, 22050, 2, 1.5, 88200}, {2, 44100, 1, 1.5, 88200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.ch << ", " << c.seconds << " s");
    const auto src = Tone(c.seconds, c.rate, c.channels);
    Put("ramp.wav", WriteWav(c.rate, uint16_t(c.channels), 16, Pcm16(src)));
    Out().ClearCaptured();
    ASSERT_EQ(Play(c.ch, "ramp.wav"), 1);
    Advance(c.end_frame - 1);
    EXPECT_TRUE(Ends().empty());
    Advance(1);
    EXPECT_EQ(Ends(), std::vector<int>{c.ch});
    const size_t played = size_t(c.seconds * 44100 + 0.5);
    ExpectSource(src, c.channels, c.rate, 0, played);
    ExpectSilence(played, c.end_frame - played);
    OnSoundEnd(uintptr_t(c.ch));
    EXPECT_FALSE(g_SoundPlayer.Busy(c.ch));
    Advance(44100);
    ExpectSilence(c.end_frame, 44100);
    EXPECT_TRUE(Ends().empty());
  }
  // Each start and each end is logged with its channel.
  EXPECT_EQ(Logged("sound")[0], "0\tplay\tramp.wav");
  EXPECT_EQ(Logged("sound")[1], "0\tend\tramp.wav");
}

TEST_F(ChannelTest, ARepeatingSoundLoopsWithoutAGapAndOnlyTheRepeatingChannelsRepeat) {
  struct Case {
    int ch;
    std::atomic<int32_t>* mode;
    uint32_t rate;
    double seconds;
  } cases[] = {{0, &g_nBgmMode, 44100, 1.5}, {1, &g_nEnvMode, 22050, 1.5}, {3, &g_nSeMode, 22050, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.ch);
    const auto src = Tone(c.seconds, c.rate, 2);
    Put("loop.wav", WriteWav(c.rate, 2, 16, Pcm16(src)));
    *c.mode = 2;
    Out().ClearCaptured();
    ASSERT_EQ(Play(c.ch, "loop.wav"), 1);
    Advance(44100 * 5);
    const size_t len = size_t(c.seconds * 44100);
    for (size_t rep = 0; rep * len < 44100 * 5 - len; ++rep) ExpectSource(src, 2, c.rate, rep * len, len);
    EXPECT_TRUE(Ends().empty());
    g_SoundPlayer.Stop(c.ch);
    *c.mode = 0;
  }
  // Shorter than half a second: a refill starts the sound once more when it runs out, and only
  // once, so the first second holds it twice and every later one once, each time followed by
  // silence.
  const auto shortie = Tone(0.3, 44100, 2);
  Put("short.wav", WriteWav(44100, 2, 16, Pcm16(shortie)));
  g_nBgmMode = 2;
  Out().ClearCaptured();
  ASSERT_EQ(Play(0, "short.wav"), 1);
  Advance(44100 * 3);
  ExpectSource(shortie, 2, 44100, 0, 13230);
  ExpectSource(shortie, 2, 44100, 13230, 13230);
  ExpectSilence(26460, 44100 - 26460);
  for (size_t sec = 1; sec < 3; ++sec) {
    ExpectSource(shortie, 2, 44100, sec * 44100, 13230);
    ExpectSilence(sec * 44100 + 13230, 44100 - 13230);
  }
  g_SoundPlayer.Stop(0);
  // An effect slot other than 0 plays once whatever the mode.
  g_nSeMode = 2;
  Put("se.wav", WriteWav(22050, 2, 16, Pcm16(Tone(0.3, 22050, 2))));
  ASSERT_EQ(Play(4, "se.wav"), 1);
  Advance(44100);
  EXPECT_EQ(Ends(), std::vector<int>{4});
}

TEST_F(ChannelTest, AnOggFromAnArchiveMemberIsTheWholeFileDecoded) {
  struct Case {
    int ch;
    uint32_t rate;
    int channels;
  } cases[] = {{0, 44100, 2}, {2, 44100, 1}, {3, 22050, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.ch);
    const Bytes ogg = Ogg(c.rate, c.channels, Tone(2.5, c.rate, c.channels, 440));
    const auto oracle = Decode(ogg);
    ASSERT_FALSE(oracle.empty());
    const size_t frames = oracle.size() / size_t(c.channels) * (44100 / c.rate);
    // Members on both sides, so that reading past this one or from the wrong place shows.
    CArc* arc = Archive("SND" + std::to_string(c.ch) + ".VKP",
                        {{"before.ogg", Ogg(c.rate, c.channels, Tone(1, c.rate, c.channels, 220))},
                         {"music.ogg", ogg},
                         {"after.ogg", Ogg(c.rate, c.channels, Tone(1, c.rate, c.channels, 880))}});
    Put("music.ogg", ogg);
    for (bool from_archive : {true, false}) {
      SCOPED_TRACE(from_archive ? "archive member" : "loose file");
      Out().ClearCaptured();
      ASSERT_EQ(Play(c.ch, "music.ogg", from_archive ? arc : nullptr), 1);
      Advance(44100 * 4);
      ExpectSource(oracle, c.channels, c.rate, 0, frames);
      ExpectSilence(frames, 44100 * 3 - frames);
      EXPECT_EQ(Ends(), std::vector<int>{c.ch});
      g_SoundPlayer.Stop(c.ch);
    }
  }
  // Repeating from the archive, the seam is sample-exact.
  const Bytes ogg = Ogg(44100, 2, Tone(1.7, 44100, 2, 330));
  const auto oracle = Decode(ogg);
  CArc* arc = Archive("BGM.VKP", {{"loop.ogg", ogg}});
  g_nBgmMode = 2;
  Out().ClearCaptured();
  ASSERT_EQ(Play(0, "loop.ogg", arc), 1);
  Advance(44100 * 5);
  const size_t n = oracle.size() / 2;
  for (size_t rep = 0; (rep + 1) * n < 44100 * 5; ++rep) ExpectSource(oracle, 2, 44100, rep * n, n);
}

TEST_F(ChannelTest, LevelsGoFromTheSoundAsItIsToSilence) {
  const auto tone = Tone(1.0, 44100, 2, 1000, 20000);
  Put("tone.wav", WriteWav(44100, 2, 16, Pcm16(tone)));
  struct Case {
    int32_t level;
    double db;  // attenuation; NAN: bit-exact; INFINITY: silence
  } cases[] = {{0, NAN}, {50, -12.5}, {99, -49.005}, {100, INFINITY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    g_nBgmVolume = c.level;
    Out().ClearCaptured();
    ASSERT_EQ(Play(0, "tone.wav"), 1);
    EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, c.level);
    Advance(44100);
    double sum = 0, ref = 0;
    for (size_t f = 0; f < 44100; ++f) {
      sum += double(L(f)) * L(f);
      ref += double(tone[f * 2]) * tone[f * 2];
    }
    if (std::isnan(c.db)) ExpectSource(tone, 2, 44100, 0, 44100);
    else if (std::isinf(c.db)) EXPECT_EQ(sum, 0);
    else EXPECT_NEAR(10 * std::log10(sum / ref), c.db, 0.1);
    g_SoundPlayer.Stop(0);
  }
  EXPECT_EQ(LevelToVolume(1), 0);
  EXPECT_EQ(LevelToVolume(3), -4);
  EXPECT_EQ(LevelToVolume(50), -1250);
  EXPECT_EQ(LevelToVolume(99), -4900);
  EXPECT_EQ(LevelToVolume(100), -10000);
  EXPECT_EQ(HalveDsVolume(-1250), -625);
  EXPECT_EQ(HalveDsVolume(-10000), -10000);
}

TEST_F(ChannelTest, StoppingWaitsForTheThreadAndLeavesTheChannelEmpty) {
  Put("long.wav", WriteWav(44100, 2, 16, Pcm16(Tone(3, 44100, 2))));
  ASSERT_EQ(Play(0, "long.wav"), 1);
  Advance(50000);
  EXPECT_EQ(g_SoundPlayer.Stop(0), 1);
  EXPECT_FALSE(g_SoundPlayer.Busy(0));
  EXPECT_FALSE(g_SoundPlayer.m_aChannel[0].m_pBuffer->IsPlaying());
  Out().ClearCaptured();
  Advance(100000);
  ExpectSilence(0, 100000);
  EXPECT_TRUE(Ends().empty());
  EXPECT_EQ(Logged("sound").back(), "0\tstop\tlong.wav");
  // An idle channel stops at once.
  EXPECT_EQ(g_SoundPlayer.Stop(0), 1);
  // A playing sound is stopped before another starts on its channel.
  ASSERT_EQ(Play(0, "long.wav"), 1);
  ASSERT_EQ(Play(0, "long.wav"), 1);
  auto log = Logged("sound");
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"0\tstop\tlong.wav", "0\tplay\tlong.wav"}));
  // Stopping the voice waits until its thread has closed the voice archive.
  Archive("CV.VKP", {{"v.wav", VoiceWav()}});
  s_qor->m_arcCv.Open((m_dir / "CV.VKP").c_str(), 0);
  g_pArcCv = &s_qor->m_arcCv;
  ASSERT_EQ(Play(2, "v.wav", g_pArcCv), 1);
  Advance(1000);
  g_SoundPlayer.Stop(2);
  EXPECT_EQ(g_pArcCv.load(), nullptr);
  EXPECT_FALSE(s_qor->m_arcCv.IsOpen());
}

TEST_F(ChannelTest, WithoutADeviceNothingPlaysAndNothingWaits) {
  g_SoundPlayer.Release();
  Out().SetAvailable(false);
  g_bSoundReady = g_SoundPlayer.Create(nullptr);
  EXPECT_EQ(g_bSoundReady, 0);
  EXPECT_EQ(Logged("box").back(), "警告\tDirectSoundが使用できません。\tok");
  Put("a.wav", VoiceWav());
  EXPECT_EQ(Play(0, "a.wav"), 0);
  EXPECT_EQ(g_SoundPlayer.Stop(0), 0);
  EXPECT_EQ(g_SoundPlayer.Fill(0, 0), 0);
  EXPECT_EQ(PlaySoundFile(1, "a", "bgm", 0), 1);  // nothing found loose: no archive either
  Out().SetAvailable(true);
}
