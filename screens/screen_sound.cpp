#include "screens/screen_sound.h"

#include <cctype>

#include "scene/wait_state.h"
#include "sound/seams.h"

namespace {
constexpr int kVoiceChannel = 2;
constexpr int kFirstSeChannel = 3;

bool is_no_file(const std::string& name) {
  static const char kNone[] = "nonfile";
  if (name.size() != sizeof kNone - 1) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != kNone[i]) return false;
  return true;
}
}  // namespace

bool FirstSeChannelBusy() { return SoundChannelBusy(kFirstSeChannel); }

void StopFirstSeChannel() {
  if (LastSeUsedWait() && SoundChannelBusy(kFirstSeChannel)) ResumeWait();
  StopSoundChannel(kFirstSeChannel);
}

void StopVoiceQuietly() {
  if (SoundChannelBusy(kVoiceChannel)) MarkVoiceEndPosted();
  StopSoundChannel(kVoiceChannel);
}

void PlayScreenSound(const std::string& name) {
  if (name.empty() || is_no_file(name)) return;
  PlaySoundFile(0, name, "se", 0);
}
