/*
 * Starting values of the sound settings; speaker switches begin at 0, which mutes those voices
 * until set.
 */
#include "sound/sound_settings.h"

int32_t g_bBgmOn = 1;
int32_t g_bVoiceOn = 1;
int32_t g_bSeOn = 1;
int32_t g_nBgmVolume = 60;
int32_t g_nVoiceVolume = 0;
int32_t g_nSeVolume = 50;
int32_t g_bSoundFades = 1;
int32_t g_bVoiceDucking = 0;
int32_t g_nVoiceGroupMask = 3;
int32_t g_anSpeakerVolume[kSpeakerCount] = {};
int32_t g_abSpeakerVoiceOn[kSpeakerCount] = {};
