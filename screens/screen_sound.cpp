#include "screens/screen_sound.h"

#include <cctype>

#include "sound/sound_player.h"
#include "sound/sound_request.h"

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
