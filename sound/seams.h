// The sound player's and the movie player's calls that the engine makes before the sound layer
// is built. Each does nothing here (or answers as an idle player would) until the sound layer
// takes it over; then its line leaves this file, and the file goes with the last one.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/types.h"

// The player and its 19 channel threads, made and freed with the engine data: 1 ready, 0 no
// device (every sound operation then does nothing).
int InitSoundPlayer(HWND hwnd);
void ReleaseSoundPlayer();
// Repeat modes: 0 none, 1 once, 2 repeat, 3 once with wait (effects).
extern std::atomic<int32_t> g_nBgmMode;
extern std::atomic<int32_t> g_nEnvMode;
extern std::atomic<int32_t> g_nSeMode;
// The music is kept over a return to the title while this is set (saved with the game).
extern int32_t g_nBgmHold;
// The music, ambient sound and effect last asked for (at most 31 bytes each; saved with the game).
extern std::string g_szBgmName;
extern std::string g_szEnvName;
extern std::string g_szSeName;
// A sound asked for by kind ("bgm", "env", "se", "cv") and name. type: "bgm" and "env" 0 repeat,
// else once; "se" 0 once, 1 once with wait, 2 repeat. Until the player is built the request only
// remembers the name and the repeat mode, as the player does, and the log names it.
int PlaySoundFile(int32_t type, const std::string& name, const std::string& kind, int32_t slot);
// The sound fades and ducking, run by the modal screens on every pass of their loop.
void SoundFadeTick();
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
