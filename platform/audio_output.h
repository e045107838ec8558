// The sound output a backend offers: it pulls the mixer's output at 44.1 kHz 16-bit stereo, from
// SDL's audio callback, or by hand in tests and headless runs.
#pragma once

namespace plat {

namespace audio {
class Mixer;
}

class IAudio {
 public:
  virtual ~IAudio() = default;
  // Starts pulling from the mixer; false when there is no sound device.
  virtual bool Open(audio::Mixer& mixer) = 0;
  // Stops pulling; no mix runs once this returns.
  virtual void Close() = 0;
};

}  // namespace plat
