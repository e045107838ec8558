// The sound player for the length of a test, on the output the installed backend offers (the
// headless runner's, mixed as virtual time passes), and small sound files written where a game
// looks for them.
#pragma once
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/sound_player.h"
#include "tools/writers/sound_writers.h"

namespace qor_test {

class SoundOn {
 public:
  SoundOn() { g_bSoundReady = g_SoundPlayer.Create(nullptr); }
  ~SoundOn() {
    g_SoundPlayer.Release();
    g_bSoundReady = 0;
  }
  SoundOn(const SoundOn&) = delete;
  SoundOn& operator=(const SoundOn&) = delete;
};

// Interleaved samples of a tone of `hz` (0: a counter ramp, left n, right -n).
inline std::vector<int16_t> Tone(double seconds, uint32_t rate, int channels, double hz = 0, int amplitude = 12000) {
  const size_t frames = size_t(seconds * rate + 0.5);
  std::vector<int16_t> s(frames * size_t(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const int v = hz > 0 ? int(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)))
                           : int(i % 32768) * (c == 0 ? 1 : -1);
      s[i * size_t(channels) + size_t(c)] = int16_t(v);
    }
  return s;
}

inline void PutFile(const std::filesystem::path& p, const Bytes& data) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A WAV in the voice channel's own format (44.1 kHz mono), `seconds` long.
inline Bytes VoiceWav(double seconds = 0.5) { return WriteWav(44100, 1, 16, Pcm16(Tone(seconds, 44100, 1, 440))); }

// The channel and name of every sound started since log line `from`, as "CHANNEL NAME".
inline std::vector<std::string> Started(const std::vector<std::string>& sound_lines) {
  std::vector<std::string> out;
  for (const std::string& l : sound_lines) {
    const size_t a = l.find('\t');
    if (a == std::string::npos || l.compare(a + 1, 5, "play\t") != 0) continue;
    out.push_back(l.substr(0, a) + " " + l.substr(a + 6));
  }
  return out;
}

}  // namespace qor_test
