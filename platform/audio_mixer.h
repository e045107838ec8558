// The sound device: every buffer it made mixed into one 44.1 kHz 16-bit stereo output, each
// resampled from its own rate, at its volume. The output device (SDL's callback, or a device that
// mixes by hand) pulls the mix; mixing never waits for the engine's threads.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio_format.h"
#include "platform/sound_buffer.h"

namespace plat {
class IAudio;
}

namespace plat::audio {

class Mixer {
 public:
  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A silent, stopped buffer of `bytes` bytes (whole frames) in `fmt`; null when the format is
  // not one the device plays.
  std::unique_ptr<SoundBuffer> CreateBuffer(const Format& fmt, uint32_t bytes);

  // Mixes `frames` output frames into `out` (interleaved stereo), signalling every notification
  // as its position is reached.
  void Mix(int16_t* out, uint32_t frames);

  // For devices that mix by hand, so that each notification's refill is done before the mix
  // goes on: signals the notifications due at the current positions (true when any), then
  // `Mix` up to FramesToNextNotification frames crosses none.
  bool SignalDue();
  uint64_t FramesToNextNotification();
  // The threads waiting on the notifications have dealt with every one and wait again.
  bool Quiescent();
  // Whether any buffer is playing.
  bool AnyPlaying();

 private:
  friend class SoundBuffer;
  friend std::unique_ptr<Mixer> open_sound_device();
  void Remove(SoundBuffer* b);
  void MixChunk(int16_t* out, uint32_t frames);

  std::mutex m_lock;
  std::vector<SoundBuffer*> m_Buffers;
  std::vector<int32_t> m_Acc;
  IAudio* m_pOutput = nullptr;
};

// Starts the backend's sound output on a new mixer: the DirectSound device. Null when the backend
// has no output or it cannot be opened. The output stops when the mixer is destroyed.
std::unique_ptr<Mixer> open_sound_device();

}  // namespace plat::audio
