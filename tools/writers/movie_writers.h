// Our own writers of small movies for tests and the demo game: an MPEG-1 program stream (MPEG-1
// video and MPEG-1 layer II sound, through libavcodec) and an AVI of uncompressed pictures and
// PCM sound, written chunk by chunk. Each picture is one flat colour, so a reader can tell which
// frame it sees.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct MovieRecipe {
  int32_t width = 64, height = 48;
  int32_t fps = 25;           // MPEG-1 allows 24, 25, 30, 50 and 60 among whole rates
  std::vector<Rgb> frames;    // one colour per frame; none: a file of sound only
  // Sound: a sine of `tone_hz` (0: none) at `amplitude`, for `sound_seconds` (0: as long as the
  // pictures), interleaved stereo at `rate`.
  double tone_hz = 0;
  int32_t amplitude = 12000;
  double sound_seconds = 0;
  uint32_t rate = 44100;
};

// An MPEG-1 program stream; the same recipe gives the same bytes. False with a reason when the
// encoder refuses it.
bool WriteMpeg(const MovieRecipe& recipe, Bytes* out, std::string* why);
// An AVI: bottom-up 24-bit pictures ('00db') and 16-bit PCM ('01wb', one chunk per frame), with
// its index.
Bytes WriteAvi(const MovieRecipe& recipe);
// The interleaved stereo samples a recipe's sound holds.
std::vector<int16_t> MovieTone(const MovieRecipe& recipe);
