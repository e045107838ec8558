/*
 * Synthesises each recipe line's sound as 16-bit samples, encodes it as Ogg or WAV and passes the
 * bytes to store, which writes a loose file or adds a member to the caller's archive map. A line
 * is checked before anything is made from it, and the first failure ends the run with its reason
 * in why. A voice also yields the list of its mouth rests, stored as a .cog file beside the sound.
 * The generators work from the sample index, and the noise starts from a fixed seed.
 */
#include "tools/demo_sounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "tools/recipe_lines.h"
#include "tools/writers/sound_writers.h"

namespace fs = std::filesystem;

namespace {

// Stereo samples are interleaved, left then right, so the vector holds the frame count times the
// channels.
struct Pcm {
  uint32_t rate;
  int channels;
  std::vector<int16_t> samples;
};

// A gentle start and end, so that nothing clicks.
double envelope(double t, double len, double attack, double release) {
  if (t < attack) return t / attack;
  // With a length of 2 and a release of 0.3, a time of 1.85 gives 0.5. Past the end the quotient
  // turns negative and is held at 0.
  if (t > len - release) return std::max(0.0, (len - t) / release);
  return 1.0;
}

// Clamps before rounding, so the result fits 16 bits however many waves were summed.
int16_t clip(double v) { return int16_t(std::lround(std::clamp(v, -32767.0, 32767.0))); }

// Four chords of a soft progression with a tune over them; the end returns to the start, so the
// loop is seamless.
Pcm music(double seconds) {
  Pcm p{44100, 2, {}};
  const size_t n = size_t(seconds * p.rate);
  const double chords[4][3] = {{261.63, 329.63, 392.00}, {220.00, 261.63, 329.63}, {174.61, 220.00, 261.63}, {196.00, 246.94, 293.66}};
  const double tune[8] = {523.25, 587.33, 659.25, 587.33, 523.25, 493.88, 440.00, 493.88};
  const double bar = seconds / 4, note = seconds / 8;
  p.samples.resize(n * 2);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / p.rate;
    // Keeps the index on the last chord should rounding carry the quotient up to 4 at the very
    // end.
    const int c = std::min(3, int(t / bar));
    const double tb = t - c * bar;
    double v = 0;
    // The wave runs on the time of the whole piece and the envelope on that of the bar. Each bar
    // fades to nothing, which hides the jump to the next chord.
    for (double f : chords[c]) v += std::sin(2 * M_PI * f * t) * envelope(tb, bar, 0.05, 0.3);
    const int k = std::min(7, int(t / note));
    const double tn = t - k * note;
    const double lead = std::sin(2 * M_PI * tune[k] * t) * envelope(tn, note, 0.02, note * 0.6);
    // The tune is a little louder on the right, 1.0 against 0.8, while the chords are equal on
    // both sides.
    p.samples[i * 2] = clip(2600 * v + 3000 * lead * 0.8);
    p.samples[i * 2 + 1] = clip(2600 * v + 3000 * lead * 1.0);
  }
  return p;
}

// Low noise that swells and falls, the same on every build.
Pcm wind(double seconds) {
  Pcm p{22050, 2, {}};
  const size_t n = size_t(seconds * p.rate);
  p.samples.resize(n * 2);
  uint32_t seed = 12345;
  double l = 0, r = 0;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    // The shift keeps the number from being negative, so the remainder is 0 to 19999 and the noise
    // -10000 to 9999.
    const double a = double(int32_t(seed >> 1) % 20000 - 10000);
    seed = seed * 1103515245u + 12345u;
    const double b = double(int32_t(seed >> 1) % 20000 - 10000);
    // Moves 3% of the way to the new noise value, which smooths out the high frequencies: from 0
    // towards 10000 the first step is 300. Each channel has its own draws and its own running
    // value.
    l += (a - l) * 0.03;
    r += (b - r) * 0.03;
    const double t = double(i) / p.rate;
    // One full sine over the length, between 0.2 and 1.0, so the swell starts and ends at the same
    // 0.6.
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * t / seconds);
    p.samples[i * 2] = clip(l * 1.6 * swell);
    p.samples[i * 2 + 1] = clip(r * 1.6 * swell);
  }
  return p;
}

Pcm ping(double seconds, std::initializer_list<double> freqs, double decay) {
  Pcm p{22050, 2, {}};
  const size_t n = size_t(seconds * p.rate);
  p.samples.resize(n * 2);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / p.rate;
    double v = 0;
    for (double f : freqs) v += std::sin(2 * M_PI * f * t);
    // The decay sets how long it rings: at 6 about 5% is left after half a second, at 60 after a
    // twentieth. The envelope takes the remainder down to zero.
    v *= std::exp(-t * decay) * envelope(t, seconds, 0.002, 0.01);
    p.samples[i * 2] = p.samples[i * 2 + 1] = clip(7000 * v);
  }
  return p;
}

// Syllables of a voice: bursts with a little pitch movement and short gaps between them. The
// gaps, and the time after the last syllable, are where the mouth rests.
Pcm voice(double seconds, std::vector<std::pair<uint32_t, uint32_t>>* rests) {
  Pcm p{44100, 1, {}};
  const size_t n = size_t(seconds * p.rate);
  p.samples.assign(n, 0);
  const double syllable = 0.16, gap = 0.07;
  double at = 0.02;
  int k = 0;
  // A syllable must end 0.02 s before the voice does, and there are at most 14. One second holds
  // four, starting at 0.02, 0.25, 0.48 and 0.71; under 0.2 s there are none, and the rests stay
  // empty.
  while (at + syllable <= seconds - 0.02 && rests->size() < 14) {
    const double f0 = 210 + 25 * std::sin(k * 1.7);
    for (size_t i = size_t(at * p.rate); i < size_t((at + syllable) * p.rate) && i < n; ++i) {
      const double t = double(i) / p.rate - at;
      const double f = f0 * (1 + 0.08 * t / syllable);
      const double v = std::sin(2 * M_PI * f * t) + 0.5 * std::sin(4 * M_PI * f * t) + 0.25 * std::sin(6 * M_PI * f * t);
      p.samples[i] = clip(6000 * v * envelope(t, syllable, 0.015, 0.04));
    }
    const uint32_t end = uint32_t((at + syllable) * 1000);
    at += syllable + gap;
    // Rests are in milliseconds, from the syllable's end to the next one's start: the first runs
    // from about 180 to 250.
    rests->push_back({end, uint32_t(std::min(at, seconds) * 1000)});
    ++k;
  }
  // After the last syllable the mouth stays closed to the end of the voice and beyond.
  if (!rests->empty()) rests->back().second = uint32_t(seconds * 1000);
  return p;
}

// Null means an unknown kind, which the recipe check relies on. store uses the result as a map key
// without testing it, so the kind has to be checked first.
const char* archive_of(const std::string& kind) {
  return kind == "bgm" ? "BGM.VKP" : kind == "se" ? "SE.VKP" : kind == "cv" ? "CV.VKP" : nullptr;
}

bool store(const fs::path& out, const std::string& kind, const std::string& name, const std::string& how, Bytes data,
           std::map<std::string, std::vector<VkpMember>>* archives, std::string* why) {
  if (how == "member") {
    (*archives)[archive_of(kind)].push_back({name, std::move(data)});
    return true;
  }
  fs::create_directories(out / kind);
  std::ofstream f(out / kind / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  if (!f) *why = (out / kind / name).string() + ": cannot write";
  return bool(f);
}

}  // namespace

bool BuildDemoSounds(const fs::path& recipes, const fs::path& out,
                     std::map<std::string, std::vector<VkpMember>>* archives, std::string* why) {
  // A demo without sounds has no recipes.
  return ForEachRecipeLine(recipes, [&](std::istringstream& ls, const std::string& where) {
    std::string file, how, sound;
    double seconds = 0;
    if (!(ls >> file >> how >> seconds >> sound) || seconds <= 0 || seconds > 600) {
      *why = where + "expected FILE STORE SECONDS SOUND";
      return false;
    }
    const size_t slash = file.find('/'), dot = file.rfind('.');
    // For cv/hello.ogg the kind is cv, the name hello.ogg and the extension .ogg with its dot. A
    // dot before the slash is refused, as it would belong to the folder.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash || !archive_of(file.substr(0, slash)) ||
        (how != "loose" && how != "member")) {
      *why = where + "expected a file kind/NAME.EXT of the kinds bgm, se, cv and a store loose or member";
      return false;
    }
    const std::string kind = file.substr(0, slash), name = file.substr(slash + 1), ext = file.substr(dot);
    std::vector<std::pair<uint32_t, uint32_t>> rests;
    Pcm pcm;
    if (sound == "music") pcm = music(seconds);
    else if (sound == "wind") pcm = wind(seconds);
    else if (sound == "click") pcm = ping(seconds, {2000, 3100}, 60);
    else if (sound == "chime") pcm = ping(seconds, {880, 1320, 1760}, 6);
    else if (sound == "voice") pcm = voice(seconds, &rests);
    else {
      *why = where + "unknown sound " + sound;
      return false;
    }
    Bytes data;
    if (ext == ".ogg") {
      if (!WriteOgg(pcm.rate, pcm.channels, pcm.samples, 0.3f, &data, why)) return false;
    } else if (ext == ".wav") {
      data = WriteWav(pcm.rate, uint16_t(pcm.channels), 16, Pcm16(pcm.samples));
    } else {
      *why = where + "a sound is .ogg or .wav";
      return false;
    }
    if (!store(out, kind, name, how, std::move(data), archives, why)) return false;
    // Swaps the extension, so hello.ogg gets hello.cog, and uses the same store, which keeps the
    // pair together.
    if (sound == "voice" &&
        !store(out, kind, name.substr(0, name.size() - ext.size()) + ".cog", how, WriteCog(0, rests), archives, why))
      return false;
    return true;
  });
}
