// The sound output of the interactive backend: one SDL audio device at 44.1 kHz 16-bit stereo
// whose callback runs the mixer (SDL converts when the hardware wants another format).
#pragma once
#include <SDL.h>

#include "platform/audio_output.h"

namespace plat::sdl {

class SdlAudio : public IAudio {
 public:
  ~SdlAudio() override;
  bool Open(audio::Mixer& mixer) override;
  void Close() override;

 private:
  static void Callback(void* self, Uint8* stream, int len);
  SDL_AudioDeviceID m_device = 0;
  audio::Mixer* m_pMixer = nullptr;
};

}  // namespace plat::sdl
