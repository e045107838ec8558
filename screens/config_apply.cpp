/*
 * Carries settings to the sound, movie and screen code: the level and switch functions store the
 * value in its global first and then act on the channels concerned. The speaker functions
 * translate between rows of the settings screen and speaker numbers through one shared walk, the
 * Set pair writing the speaker tables and the Sync pair reading them back into the buttons.
 */
#include "screens/config_apply.h"

#include <algorithm>
#include <string>

#include "app/core/display_mode.h"
#include "platform/trace.h"
#include "screens/config_mode_table.h"
#include "screens/movie_mode.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "sound/chara_check.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"

namespace {

// Pairs an index into the speaker volume and voice tables with the table row naming its slider and
// toggle.
struct BoundSpeaker {
  int32_t speaker;
  const SpeakerRow* row;
};

// The walk over the twelve bound speakers: group 2's rows are speakers 0 to 3, group 1's are
// numbered from the holder's first index of that group.
template <class Fn>
void ForEachBoundSpeaker(Fn&& fn) {
  for (int i = 0; i < 4; ++i) fn(BoundSpeaker{i, &g_SpeakerGroup2[i]});
  // Without a holder the group follows directly on the first four, as speakers 4 to 11.
  const int32_t first = CharaCheck() ? CharaCheck()->m_nFirstGroup1 : 4;
  for (int i = 0; i < 8; ++i) {
    const int32_t s = first + i;
    if (s >= 0 && s < kSpeakerCount) fn(BoundSpeaker{s, &g_SpeakerGroup1[i]});
  }
}

// The headless log shows each level a setting gives a channel.
void SetLevel(int32_t level, int channel) {
  // Callers have stored the level by now, so it is kept even when no sound is ready.
  if (!g_bSoundReady) return;
  g_SoundPlayer.SetVolume(level, channel);
  plat::trace("sound", std::to_string(channel) + "\tlevel\t" + std::to_string(level));
}

}  // namespace

void ApplyBgmLevel(int32_t level) {
  g_nBgmVolume = level;
  SetLevel(level, kMusicChannel);
  if (CDirectShow* movie = MoviePlayer()) movie->SetVolume(level);
}

void ApplyBgmSwitch(int32_t on) {
  // Set before any play request below, since with music off a request only remembers its name.
  g_bBgmOn = on;
  CSymbol* bgm = SymFind(g_RootContext.m_pVars, "bgm");
  if (on == 0) {
    // The script variable takes over the current music in its own type, text or number, so that
    // switching on again can read a text name back from it.
    if (bgm && bgm->type == '$') bgm->text = g_szBgmName;
    else if (bgm && bgm->type == '%') bgm->nValue = g_nBgmHold;
    if (!g_szBgmName.empty()) StopSoundChannel(kMusicChannel);
    SilenceMoviePlayer();
  } else {
    // Only a text name in mode 2 is started again; otherwise switching on leaves the channel as it
    // is.
    if (bgm && bgm->type == '$' && !bgm->text.empty() && g_nBgmMode == 2) {
      const std::string name = bgm->text;
      PlaySoundFile(0, name, "bgm", 0);
    }
    if (CDirectShow* movie = MoviePlayer()) movie->SetVolume(movie->GetVolume());
  }
}

void ApplyVoiceLevel(int32_t level) {
  g_nVoiceVolume = level;
  SetLevel(level, kVoiceChannel);
}

void ApplyVoiceSwitch(int32_t on) {
  g_bVoiceOn = on;
  // Switching on starts nothing.
  if (on == 0) StopVoiceQuietly();
}

void ApplySeLevel(int32_t level) {
  g_nSeVolume = level;
  SetLevel(level, kEnvChannel);
  SetLevel(level, kFirstSeChannel);
}

void ApplySeSwitch(int32_t on) {
  g_bSeOn = on;
  if (on != 0) {
    // The environment sound comes back only if it has a name and its mode is 2. Other effects are
    // not restarted.
    if (!g_szEnvName.empty() && g_nEnvMode == 2) {
      const std::string name = g_szEnvName;
      PlaySoundFile(0, name, "env", 0);
    }
    return;
  }
  StopSoundChannel(kEnvChannel);
  StopFirstSeChannel();
}

void ApplyScreenMode(int32_t mode) { SetScreenMode(nullptr, mode); }

void SetSpeakerVolume(int32_t value, int32_t slider) {
  ForEachBoundSpeaker([&](BoundSpeaker b) {
    // Speakers sharing a slider all take the value.
    if (b.row->slider == slider) g_anSpeakerVolume[b.speaker] = value;
  });
}

void SetSpeakerVoiceOn(int32_t on, int32_t toggle) {
  ForEachBoundSpeaker([&](BoundSpeaker b) {
    if (b.row->toggle == toggle) g_abSpeakerVoiceOn[b.speaker] = on;
  });
}

void SyncVolumeSliders(ModeButton* rows) {
  bool set40 = false;
  ForEachBoundSpeaker([&](BoundSpeaker b) {
    const int32_t s = b.row->slider;
    // Several speakers may share the row kSpeaker40, and the first in the walk decides its knob:
    // with volumes 80 and then 30 it shows 80.
    if (s < 0 || s >= kConfigRows || (s == kSpeaker40 && set40)) return;
    set40 |= s == kSpeaker40;
    rows[s].value = KnobOffset(std::clamp(g_anSpeakerVolume[b.speaker], 0, 100), rows[s].flag);
  });
}

void SyncSwitchButtons(ModeButton* rows) {
  bool set41 = false;
  ForEachBoundSpeaker([&](BoundSpeaker b) {
    const int32_t t = b.row->toggle;
    if (t < 0 || t >= kConfigRows || (t == kSpeaker41 && set41)) return;
    set41 |= t == kSpeaker41;
    // The button value is the reverse of the setting: 0 for a voice that is on, 1 for anything
    // else.
    rows[t].value = g_abSpeakerVoiceOn[b.speaker] != 1 ? 1 : 0;
  });
}
