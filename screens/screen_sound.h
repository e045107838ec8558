// The sounds the modal screens stop and play: the first sound-effect channel, the voice, and the
// click sounds of the screens.
#pragma once
#include <cstdint>
#include <string>

// Channel 3, the first sound-effect channel, holds a sound.
bool FirstSeChannelBusy();
// Stops channel 3; a script that waited for that effect goes on first.
void StopFirstSeChannel();
// Stops the voice with no end-of-sound message after it.
void StopVoiceQuietly();
// A screen's sound: type 0, kind "se", slot 0 (channel 3); "nonfile" (any case) is no sound.
void PlayScreenSound(const std::string& name);
// The music's level on the way out over a screen fade (a of 0 to 254: from its set volume toward
// silence by a / 255); at 255 and above the music stops and is forgotten (no repeat, no name).
void SetMusicFadeLevel(int32_t a);
// The same fade for the music room, whose music is only stopped at 255 and above: the name and
// the repeat mode stay for whoever plays next.
void SetRoomMusicLevel(int32_t a);
