// What the sound requests need of the scene above them: the script's wait (for the effect on
// slot 0 or for a fade), whether the game skips, and the character sprites whose mouths move
// with a voice. The scene points these at its own when the engine data is set up
// (InstallSoundSceneLink); until then nothing waits, nothing skips and no mouth moves.
#pragma once
#include <cstdint>
#include <string>

struct SoundSceneLink {
  // The script waits for the effect on slot 0 to end, or for a fade (PND_EFFECT, PND_FADE).
  void (*WaitForEffect)();
  void (*WaitForFade)();
  // Whether the script waits for a fade now; whether the backlog is open (PND_LOG).
  bool (*WaitsForFade)();
  bool (*BacklogOpen)();
  // The end of an ordinary wait (ResumeWait).
  void (*ResumeWait)();
  // g_nMsgMode 4 or 8.
  bool (*Skipping)();
  // Some shown sprite holds an animated character (a kind-2 frame set).
  bool (*AnyCharacterShown)();
  // Calls `fn` for every lip-sync group (sequence kind 2) of every shown character sprite, with
  // the sprite's name and the group's running mark.
  void (*ForEachLipGroup)(void (*fn)(const std::string& sprite, int32_t& running, void* ctx), void* ctx);
};

extern SoundSceneLink g_SoundSceneLink;
