// Fade-outs and ducking on the main thread's refresh: the level on its way to silence, the end
// that stops the sound and lets the script go on, and the music lowered under a voice.
#include "tests/sound/sound_fixture.h"

namespace {

using FadeTest = SoundTest;
using qor_test::Tone;

Bytes Long(uint32_t rate = 44100, uint16_t ch = 2) { return WriteWav(rate, ch, 16, Pcm16(Tone(10, rate, ch, 200))); }

// Ticks the fades every 33 ms for `ms`.
void Ticks(uint32_t ms) {
  for (uint32_t t = 0; t < ms; t += 33) {
    plat::sleep_ms(33);
    SoundFadeTick();
  }
}

}  // namespace

TEST_F(FadeTest, AFadeRaisesTheLevelToSilenceThenStopsTheSoundAndEndsTheWait) {
  Put("bgm/m.wav", Long());
  g_nBgmVolume = 60;
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  StartSoundFade(0, 0, g_nBgmVolume);
  EXPECT_EQ(g_nPendState, PND_FADE);
  plat::sleep_ms(600);
  SoundFadeTick();
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 80);
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_pBuffer->GetVolume(), LevelToVolume(80));
  plat::sleep_ms(599);
  SoundFadeTick();
  EXPECT_TRUE(g_SoundPlayer.Busy(0));
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 60 + 40 * 1199 / 1200);
  plat::sleep_ms(1);
  SoundFadeTick();
  EXPECT_FALSE(g_SoundPlayer.Busy(0));
  EXPECT_EQ(g_szBgmName, "");
  EXPECT_EQ(g_nBgmMode, 0);
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_EQ(g_abFadeActive[0], 0);

  // A fade that ends while the backlog is open leaves the backlog's state.
  Put("se/e.wav", Long(22050));
  ASSERT_EQ(PlaySoundFile(0, "e", "env", 0), 1);
  StartSoundFade(1, 300, g_nSeVolume);
  g_nPendState = PND_LOG;
  Ticks(400);
  EXPECT_FALSE(g_SoundPlayer.Busy(1));
  EXPECT_EQ(g_szEnvName, "");
  EXPECT_EQ(g_nPendState, PND_LOG);
}

TEST_F(FadeTest, AFadeThatNothingElseWouldEndEndsAnyway) {
  Put("bgm/m.wav", Long());
  // Fades switched off while one runs: it ends at the next tick.
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  StartSoundFade(0, 5000, g_nBgmVolume);
  Ticks(100);
  g_bSoundFades = 0;
  SoundFadeTick();
  EXPECT_EQ(g_nPendState, 0u);
  EXPECT_FALSE(g_SoundPlayer.Busy(0));
  g_bSoundFades = 1;
  // A new sound on the fading channel takes the fade away, and with it the wait.
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  StartSoundFade(0, 5000, g_nBgmVolume);
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  EXPECT_EQ(g_abFadeActive[0], 0);
  EXPECT_EQ(g_nPendState, 0u);
  // ... unless another fade still runs.
  Put("se/e.wav", Long(22050));
  ASSERT_EQ(PlaySoundFile(0, "e", "env", 0), 1);
  StartSoundFade(0, 5000, g_nBgmVolume);
  StartSoundFade(1, 5000, g_nSeVolume);
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  EXPECT_EQ(g_nPendState, PND_FADE);
}

TEST_F(FadeTest, DuckingHoldsTheMusicHalfwayToSilenceWhileAVoicePlays) {
  Put("bgm/m.wav", Long());
  Put("se/e.wav", Long(22050));
  Put("cv/v.wav", WriteWav(44100, 1, 16, Pcm16(Tone(0.5, 44100, 1, 300))));
  g_bVoiceDucking = 1;
  g_nBgmVolume = 0;
  g_nSeVolume = 40;
  ASSERT_EQ(PlaySoundFile(0, "m", "bgm", 0), 1);
  ASSERT_EQ(PlaySoundFile(0, "e", "env", 0), 1);
  SoundFadeTick();
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 0);
  ASSERT_EQ(PlaySoundFile(0, "v", "cv", 0), 1);
  SoundFadeTick();
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 50);
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_pBuffer->GetVolume(), LevelToVolume(50));
  EXPECT_EQ(g_SoundPlayer.m_aChannel[1].m_nLevel, 70);
  // The voice ends and stops: the next tick puts the levels back.
  Advance(44100 * 2);
  for (int ch : Ends()) OnSoundEnd(uintptr_t(ch));
  SoundFadeTick();
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 0);
  EXPECT_EQ(g_SoundPlayer.m_aChannel[1].m_nLevel, 40);
  // Without ducking a voice leaves the music alone.
  g_bVoiceDucking = 0;
  ASSERT_EQ(PlaySoundFile(0, "v", "cv", 0), 1);
  SoundFadeTick();
  EXPECT_EQ(g_SoundPlayer.m_aChannel[0].m_nLevel, 0);
}
