#include "screens/screen_sound.h"

#include <algorithm>
#include <cctype>

#include "sound/sound_player.h"
#include "sound/sound_request.h"
#include "sound/sound_settings.h"

namespace {
bool is_no_file(const std::string& name) {
  static const char kNone[] = "nonfile";
  if (name.size() != sizeof kNone - 1) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kNone[i]) return false;
  return true;
}
}  // namespace

bool FirstSeChannelBusy() { return g_SoundPlayer.Busy(kFirstSeChannel); }

// The stop resumes a script that waited for the effect, as the screens need.
void StopFirstSeChannel() { StopSoundChannel(kFirstSeChannel); }

// The voice's end is marked before the stop, so no end-of-sound message follows it.
void StopVoiceQuietly() { StopSoundChannel(kVoiceChannel); }

void PlayScreenSound(const std::string& name) {
  if (name.empty() || is_no_file(name)) return;
  PlaySoundFile(0, name, "se", 0);
}

void SetRoomMusicLevel(int32_t a) {
  if (a >= 255) {
    g_SoundPlayer.Stop(kMusicChannel);
    return;
  }
  const int32_t level = std::min(100, g_nBgmVolume + (100 - g_nBgmVolume) * a / 255);
  g_SoundPlayer.SetVolume(level, kMusicChannel);
}

void SetMusicFadeLevel(int32_t a) {
  if (a >= 255) {
    g_nBgmMode = 0;
    g_szBgmName.clear();
  }
  SetRoomMusicLevel(a);
}
