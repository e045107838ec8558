#include "sound/seams.h"

int InitSoundPlayer(HWND) { return 0; }
void ReleaseSoundPlayer() {}
bool SoundChannelBusy(int) { return false; }
void StopSoundChannel(int) {}
void MarkVoiceEndPosted() {}
bool LastSeUsedWait() { return false; }
void StopMusicForTitle() {}
void OnSoundEnd(uintptr_t) {}
void StopAvi() {}
void StartParkedMovieThread() {}
