#include "sound/seams.h"

#include <algorithm>

#include "platform/cp932.h"
#include "platform/trace.h"

std::atomic<int32_t> g_nBgmMode{0};
std::atomic<int32_t> g_nEnvMode{0};
std::atomic<int32_t> g_nSeMode{0};
int32_t g_nBgmHold = 0;
std::string g_szBgmName;
std::string g_szEnvName;
std::string g_szSeName;

namespace {
// At most 31 bytes of the name, never half a character.
std::string cut_name(const std::string& name) {
  size_t i = 0;
  while (i < name.size()) {
    const size_t w = plat::is_sjis_lead(uint8_t(name[i])) && i + 1 < name.size() ? 2 : 1;
    if (i + w > 31) break;
    i += w;
  }
  return name.substr(0, i);
}
}  // namespace

int PlaySoundFile(int32_t type, const std::string& name, const std::string& kind, int32_t slot) {
  const std::string kept = cut_name(name);
  int ch;
  if (kind == "bgm") {
    ch = 0;
    g_nBgmMode = type == 0 ? 2 : 1;
    g_szBgmName = kept;
  } else if (kind == "env") {
    ch = 1;
    g_nEnvMode = type == 0 ? 2 : 1;
    g_szEnvName = kept;
  } else if (kind == "se") {
    ch = 3 + std::clamp(slot, 0, 15);
    if (type == 0) g_nSeMode = 1;
    else if (type == 1) g_nSeMode = 3, ch = 3;
    else if (type == 2) g_nSeMode = 2;
    g_szSeName = kept;
  } else if (kind == "cv") {
    ch = 2;
  } else {
    return 0;
  }
  plat::trace("sound", std::to_string(ch) + "\tplay\t" + plat::sjis_to_utf8(kept));
  return 1;
}

int InitSoundPlayer(HWND) { return 0; }
void ReleaseSoundPlayer() {}
void SoundFadeTick() {}
bool SoundChannelBusy(int) { return false; }
void StopSoundChannel(int) {}
void MarkVoiceEndPosted() {}
bool LastSeUsedWait() { return false; }
void StopMusicForTitle() {}
void OnSoundEnd(uintptr_t) {}
void StopAvi() {}
void StartParkedMovieThread() {}
