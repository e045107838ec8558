// The pictures the decoding benchmarks share.
#pragma once
#include <cmath>
#include <cstdint>
#include <random>

#include "tools/writers/image_writers.h"

// A sprite-like picture: an opaque body, a soft edge and transparent surroundings.
inline Bytes sprite(int32_t w, int32_t h, int shift) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[(size_t(y) * size_t(w) + size_t(x)) * 4];
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0), d = std::sqrt(dx * dx + dy * dy);
      uint8_t a = d >= 1 ? 0 : d > 0.9 ? uint8_t(2550 * (1 - d)) : 255;
      p[0] = a ? uint8_t(x + shift) : 0;
      p[1] = a ? uint8_t(y) : 0;
      p[2] = a ? uint8_t((x ^ y) + shift) : 0;
      p[3] = a;
    }
  return b;
}

// A painted background's worth of colour: soft shading and a little noise in every channel.
inline Bytes painting(int32_t w, int32_t h) {
  Bytes b(size_t(w) * size_t(h) * 4);
  std::mt19937 rng(5);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[(size_t(y) * size_t(w) + size_t(x)) * 4];
      const double v = 128 + 60 * std::sin(x / 90.0) * std::cos(y / 70.0);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::fmin(255, std::fmax(0, v + c * 20 + int(rng() % 17) - 8)));
      p[3] = 255;
    }
  return b;
}
