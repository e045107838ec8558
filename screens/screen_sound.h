// The sounds the modal screens stop and play: the first sound-effect channel, the voice, and the
// click sounds of the screens.
#pragma once
#include <string>

// Channel 3, the first sound-effect channel, holds a sound.
bool FirstSeChannelBusy();
// Stops channel 3; a script that waited for that effect goes on first.
void StopFirstSeChannel();
// Stops the voice with no end-of-sound message after it.
void StopVoiceQuietly();
// A screen's sound: type 0, kind "se", slot 0 (channel 3); "nonfile" (any case) is no sound.
void PlayScreenSound(const std::string& name);
