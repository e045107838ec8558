// The sound player's and the movie player's calls that the engine makes before the sound layer
// is built. Each does nothing here (or answers as an idle player would) until the sound layer
// takes it over; then its line leaves this file, and the file goes with the last one.
#pragma once
#include <cstdint>

#include "platform/types.h"

// The player and its 19 channel threads, made and freed with the engine data: 1 ready, 0 no
// device (every sound operation then does nothing).
int InitSoundPlayer(HWND hwnd);
void ReleaseSoundPlayer();
// Sound channels: 0 music, 1 ambient, 2 voice, 3 to 18 effects.
bool SoundChannelBusy(int channel);
void StopSoundChannel(int channel);
// Marks the voice's end as reported, so that stopping it also resets the lip-sync frames.
void MarkVoiceEndPosted();
// The last sound-effect request waited for its end.
bool LastSeUsedWait();
// Stops the music unless it is held over a return to the title.
void StopMusicForTitle();
// The end-of-sound message (WM_USER + 1) of a channel.
void OnSoundEnd(uintptr_t channel);
// The AVI playback; the movie thread, parked until a movie plays.
void StopAvi();
void StartParkedMovieThread();
