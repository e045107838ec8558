// What the settings screen's controls change in the live settings: the sound levels and switches
// with the channels they govern, the display mode, and the speakers bound to the screen's
// speaker sliders and switches. Each operation stores its value in the live global and applies
// it at once.
#pragma once
#include <cstdint>

struct ModeButton;

// Music: channel 0 (while the device is ready) and the movie player.
void ApplyBgmLevel(int32_t level);
// Off: the music asked for is kept in the script variable `bgm` (a text takes the name, an
// integer the hold flag) and the music stops; on: it plays again when it was repeating. The
// movie player is silenced, or gets its own level back.
void ApplyBgmSwitch(int32_t on);
// Voice: channel 2.
void ApplyVoiceLevel(int32_t level);
// Off stops the voice without an end-of-sound message.
void ApplyVoiceSwitch(int32_t on);
// Effects: the ambient channel 1 and the first effect channel 3.
void ApplySeLevel(int32_t level);
// On: a repeating ambient sound plays again; off: the ambient sound and the first effect stop,
// and a script waiting for that effect goes on.
void ApplySeSwitch(int32_t on);
void ApplyScreenMode(int32_t mode);

// The speakers bound to the screen's speaker rows: twelve in all, walked as group 2's four rows
// and then group 1's eight. `slider` and `toggle` are the settings screen's row numbers.
void SetSpeakerVolume(int32_t value, int32_t slider);
void SetSpeakerVoiceOn(int32_t on, int32_t toggle);
// The speaker sliders' knobs and switches' values of the screen's rows from the live speakers:
// sliders 36 and 38 from the last speaker bound to them, slider 40 and switch 41 from the first.
void SyncVolumeSliders(ModeButton* rows);
void SyncSwitchButtons(ModeButton* rows);
