/*
 * Raises a channel's attenuation level linearly to 100 (silence), then stops the channel and lets
 * the script go on. StartSoundFade records start, length and distance; SoundFadeTick derives the
 * level from the elapsed time, so a late tick skips ahead. A second pass lowers music and ambient
 * sound while a voice is busy and restores them afterwards.
 */
#include "sound/sound_fade.h"

#include <algorithm>

#include "platform/clock.h"
#include "sound/scene_link.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"

int32_t g_abFadeActive[kSoundChannels] = {};
uint32_t g_adwFadeStart[kSoundChannels] = {};
int32_t g_anFadeTime[kSoundChannels] = {};
int32_t g_anFadeDelta[kSoundChannels] = {};

namespace {

constexpr int32_t kDefaultFadeMs = 1200;

bool AnyFade() {
  for (int32_t a : g_abFadeActive)
    if (a) return true;
  return false;
}

// The end of a fade: the remembered name and mode go, the channel stops, the script goes on.
void EndFade(int ch) {
  if (ch == kMusicChannel) {
    g_nBgmMode = 0;
    g_szBgmName.clear();
  } else if (ch == kEnvChannel) {
    g_nEnvMode = 0;
    g_szEnvName.clear();
  } else if (ch == kFirstSeChannel) {
    g_nSeMode = 0;
    g_szSeName.clear();
  }
  StopSoundChannel(ch);
  g_abFadeActive[ch] = 0;
  g_SoundSceneLink.ResumeWait();
}

// Ignores a failing buffer, where CSoundPlayer::SetVolume would raise a box.
void SetLevel(int ch, int32_t level) {
  CSoundChannel& c = g_SoundPlayer.m_aChannel[ch];
  if (!c.m_pBuffer) return;
  c.m_nLevel = level;
  c.m_pBuffer->SetVolume(LevelToVolume(level));
}

}  // namespace

void StartSoundFade(int ch, int32_t ms, int32_t volume) {
  g_abFadeActive[ch] = 1;
  // The distance to silence: volume 40 leaves 60 to climb.
  g_anFadeDelta[ch] = 100 - volume;
  g_anFadeTime[ch] = ms == 0 ? kDefaultFadeMs : ms;
  g_adwFadeStart[ch] = plat::time_ms();
  g_SoundSceneLink.WaitForFade();
}

void ClearSoundFade(int ch) {
  if (!g_abFadeActive[ch]) return;
  // Cleared before AnyFade looks, so this fade does not count itself.
  g_abFadeActive[ch] = 0;
  // Nothing else would end the wait for this fade.
  if (g_SoundSceneLink.WaitsForFade() && !AnyFade()) g_SoundSceneLink.ResumeWait();
}

void SoundFadeTick() {
  const uint32_t now = plat::time_ms();
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    if (!g_abFadeActive[ch]) continue;
    if (g_bSoundFades != 1) {
      // Fades switched off while one ran: it ends now rather than never.
      EndFade(ch);
      continue;
    }
    // Unsigned subtraction stays right when the clock wraps.
    const uint32_t t = now - g_adwFadeStart[ch];
    const int32_t d = g_anFadeTime[ch];
    if (d > 0 && t < uint32_t(d)) {
      const int32_t base = ch == kMusicChannel ? g_nBgmVolume : ch == kVoiceChannel ? g_nVoiceVolume : g_nSeVolume;
      // Base 40, delta 60, 600 of 1200 ms: 40 + 30 = 70. The base is read anew each tick, so a
      // setting raised meanwhile could pass 100 without the cap.
      const int64_t level = base + int64_t(g_anFadeDelta[ch]) * t / d;
      SetLevel(ch, int32_t(std::min<int64_t>(level, 100)));
    } else {
      EndFade(ch);
    }
  }
  if (g_bVoiceDucking != 1) return;
  for (int ch : {kMusicChannel, kEnvChannel}) {
    CSoundChannel& c = g_SoundPlayer.m_aChannel[ch];
    const int32_t v = ch == kMusicChannel ? g_nBgmVolume : g_nSeVolume;
    if (g_SoundPlayer.Busy(kVoiceChannel)) {
      // Halves the distance to silence: v 20 gives 100 - 40 = 60.
      const int32_t ducked = 100 - (100 - v) / 2;
      if (ducked != c.m_nLevel) SetLevel(ch, ducked);
    } else if (!g_abFadeActive[ch] && c.m_nLevel != v) {
      g_SoundPlayer.SetVolume(v, ch);
    }
  }
}
