// The AVI the tests show: 32x24 at 10 pictures a second, three red then two blue, with a 440-Hz
// tone at 22.05 kHz.
#pragma once
#include "tools/writers/movie_writers.h"

inline MovieRecipe TinyAvi() {
  MovieRecipe s;
  s.width = 32;
  s.height = 24;
  s.fps = 10;
  s.frames = {Rgb{255, 0, 0}, Rgb{255, 0, 0}, Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{0, 0, 255}};
  s.tone_hz = 440;
  s.rate = 22050;
  return s;
}
