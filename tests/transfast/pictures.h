// Test pictures for comparing the fast transition forms with their plain forms byte for byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"

namespace transfast {

// A picture in a block made by CBuffer::Create (32-bit) or of its rows rounded up to 4 bytes
// (8-bit). Seed 0 gives every byte `fill`; any other seed gives pseudo-random bytes.
struct Pic {
  int32_t mmx = 1;
  CBuffer b;
  Pic(int32_t w, int32_t h, uint32_t seed, uint8_t fill = 0, int bits = 32) {
    if (bits == 32) {
      b.Create(1, h, w, &mmx);
    } else {
      b.m_Block.resize(size_t((w + 3) & ~3) * size_t(h) + 16);
      CBuffer::InitView(&b, w, 8, h, b.m_Block.data());
      b.m_pnMmx = &mmx;
    }
    std::minstd_rand rng(seed);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w * (bits / 8); ++x) b.At(0, y)[x] = seed ? uint8_t(rng() >> 7) : fill;
  }
  Pic(const Pic& o) : Pic(o.b.Width(), o.b.Height(), 0, 0, o.b.m_wBytesPerPixel * 8) {
    for (int32_t y = 0; y < b.Height(); ++y)
      std::memcpy(b.At(0, y), o.b.At(0, y), size_t(b.Width()) * b.m_wBytesPerPixel);
  }
  Pic& operator=(const Pic&) = delete;
  ~Pic() { CBuffer::Release(&b); }
};

// A 32-bit picture over a block of exactly its size, so that a read past its last pixel is
// caught by the address checks. Seed 0 gives zero bytes.
struct ExactPic {
  std::vector<uint8_t> bytes;
  CBuffer b;
  ExactPic(int32_t w, int32_t h, uint32_t seed) : bytes(size_t(w) * size_t(h) * 4) {
    CBuffer::InitView(&b, w, 32, h, bytes.data());
    if (seed == 0) return;
    std::minstd_rand rng(seed);
    for (uint8_t& v : bytes) v = uint8_t(rng() >> 7);
  }
  ExactPic(const ExactPic& o) : bytes(o.bytes) { CBuffer::InitView(&b, o.b.Width(), 32, o.b.Height(), bytes.data()); }
  ExactPic& operator=(const ExactPic&) = delete;
};

// The first pixel whose bytes differ, or "" when every byte matches.
inline std::string Diff(const CBuffer& a, const CBuffer& b) {
  const size_t row = size_t(a.Width()) * a.m_wBytesPerPixel;
  for (int32_t y = 0; y < a.Height(); ++y) {
    if (std::memcmp(a.At(0, y), b.At(0, y), row) == 0) continue;
    for (int32_t x = 0; x < a.Width(); ++x)
      if (std::memcmp(a.At(x, y), b.At(x, y), a.m_wBytesPerPixel) != 0)
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}
inline std::string Diff(const Pic& a, const Pic& b) { return Diff(a.b, b.b); }
inline std::string Diff(const ExactPic& a, const ExactPic& b) { return Diff(a.b, b.b); }

}  // namespace transfast
