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

// The channel's stop already lets a script that waits for the effect go on.
void StopFirstSeChannel() { StopSoundChannel(kFirstSeChannel); }

// The channel's stop marks the voice's end as reported before it stops.
void StopVoiceQuietly() { StopSoundChannel(kVoiceChannel); }

void PlayScreenSound(const std::string& name) {
  if (name.empty() || is_no_file(name)) return;
  PlaySoundFile(0, name, "se", 0);
}
