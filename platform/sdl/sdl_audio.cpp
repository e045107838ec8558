/*
 * Opens one SDL output device whose callback pulls sound from the mixer given to Open; that mixer
 * must outlive the open device. Open and Close also pair the start and stop of SDL's audio
 * subsystem.
 */
#include "platform/sdl/sdl_audio.h"

#include "platform/audio_format.h"
#include "platform/audio_mixer.h"

namespace plat::sdl {

SdlAudio::~SdlAudio() { Close(); }

bool SdlAudio::Open(audio::Mixer& mixer) {
  if (m_device) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = int(audio::kOutputRate);
  want.format = AUDIO_S16SYS;
  want.channels = uint8_t(audio::kOutputChannels);
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  // Set before the device exists, because the callback uses it unchecked.
  m_pMixer = &mixer;
  SDL_AudioSpec have{};
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    m_pMixer = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(m_device, 0);
  return true;
}

void SdlAudio::Close() {
  if (!m_device) return;
  // Closing waits for a callback that is running.
  SDL_CloseAudioDevice(m_device);
  m_device = 0;
  m_pMixer = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  auto* a = static_cast<SdlAudio*>(self);
  // A stereo frame of 16-bit samples takes 4 bytes, so 4096 bytes ask for 1024 frames.
  a->m_pMixer->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / 4);
}

}  // namespace plat::sdl
