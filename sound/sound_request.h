// Sounds asked for by kind and name: the repeat modes and the names remembered for repeats and
// save slots, the request that finds the file and starts its channel, the end-of-sound handler
// and the stops that keep the wait and lip-sync bookkeeping.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Repeat modes: 0 none, 1 once, 2 repeat, 3 once with wait (effects). The channel threads read
// them when a sound ends.
extern std::atomic<int32_t> g_nBgmMode;
extern std::atomic<int32_t> g_nEnvMode;
extern std::atomic<int32_t> g_nSeMode;
// The music is kept over a return to the title while this is set (saved with the game).
extern int32_t g_nBgmHold;
// The music, ambient sound and effect last asked for (at most 31 bytes each; saved with the game).
extern std::string g_szBgmName;
extern std::string g_szEnvName;
extern std::string g_szSeName;
// The speaker of the last voice asked for (its level comes from the speaker's setting).
extern int32_t g_nVoiceSpeaker;
// The level of effect slot 0.
extern int32_t g_nFirstSeLevel;

// The longest name a channel remembers (its 32-byte field holds the NUL too).
constexpr size_t kSoundNameMax = 31;

// type: "bgm" and "env" 0 repeat, else once; "se" 0 once, 1 once with wait, 2 repeat. The name
// has no folder, with or without its extension. 1, or 0 when nothing could be played.
int PlaySoundFile(int32_t type, const std::string& name, const std::string& kind, int32_t slot);
// The end-of-sound message of a channel.
void OnSoundEnd(uintptr_t channel);
// Stops a channel; the voice's end is marked first (the mouths stop too) and a waited-for effect
// ends its wait.
void StopSoundChannel(int channel);
void StopAllSe();
void SetFirstSeLevel(const std::string& name);
// The loop points of a music file from the loop table: 1 and start, end (end -1 when it is 0 or
// not after the start); 0 and both -1 when the name is not in the table.
int FindBgmLoop(const std::string& name, uint32_t* start, uint32_t* end);
