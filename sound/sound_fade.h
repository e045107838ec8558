// Timed fade-outs of a channel (bgmoff, envoff) and ducking of the music and the ambient sound
// under a voice, both run by SoundFadeTick on the main thread at every screen refresh.
#pragma once
#include <cstdint>

#include "sound/sound_player.h"

extern int32_t g_abFadeActive[kSoundChannels];
extern uint32_t g_adwFadeStart[kSoundChannels];
extern int32_t g_anFadeTime[kSoundChannels];
extern int32_t g_anFadeDelta[kSoundChannels];

// Starts a fade-out of the channel over `ms` (0: 1200) from the kind's volume setting `volume`,
// and makes the script wait for it.
void StartSoundFade(int channel, int32_t ms, int32_t volume);
void SoundFadeTick();
// A sound started on a channel ends the channel's fade; a script waiting only for that fade
// goes on.
void ClearSoundFade(int channel);
