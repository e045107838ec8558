// The PCM formats the sound device plays, and the volume scale of its buffers.
#pragma once
#include <cstdint>

namespace plat::audio {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian, one or two channels.
struct Format {
  uint32_t rate = 44100;
  uint16_t channels = 2;
  uint16_t bits = 16;
  uint32_t BlockAlign() const { return uint32_t(channels) * bits / 8; }
  uint32_t BytesPerSec() const { return rate * BlockAlign(); }
  bool operator==(const Format&) const = default;
};

// What the device's output is: 44,100 Hz, 16-bit, stereo.
constexpr uint32_t kOutputRate = 44100;
constexpr uint32_t kOutputChannels = 2;

// Buffer volumes are hundredths of a decibel of attenuation, from kVolumeMin (silence) to 0 (the
// samples as they are).
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;

// A position notification at this offset fires when the buffer is stopped.
constexpr uint32_t kOffsetStop = 0xFFFFFFFFu;

// Formats a buffer can hold: 1 or 2 channels of 8 or 16 bits at 1 Hz to 384 kHz.
inline bool format_supported(const Format& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) && f.rate >= 1 && f.rate <= 384000;
}

}  // namespace plat::audio
