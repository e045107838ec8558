// The player's sound settings (system.dat holds them; script/system_data.* reads and writes the
// file): the switches, the levels (0 loudest, 100 silent), fades and ducking, the voice groups
// and every speaker's level and switch.
#pragma once
#include <cstdint>

constexpr int kSpeakerCount = 128;

extern int32_t g_bBgmOn;
extern int32_t g_bVoiceOn;
// Effects and the ambient sound.
extern int32_t g_bSeOn;
extern int32_t g_nBgmVolume;
extern int32_t g_nVoiceVolume;
extern int32_t g_nSeVolume;
extern int32_t g_bSoundFades;
extern int32_t g_bVoiceDucking;
// Bit 0: voices of speaker group 1 play; bit 1: those of group 2.
extern int32_t g_nVoiceGroupMask;
extern int32_t g_anSpeakerVolume[kSpeakerCount];
extern int32_t g_abSpeakerVoiceOn[kSpeakerCount];
