// Test images: pixels held in a vector of exactly the image's size, so the sanitizers see any
// read or write outside them.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/buffer.h"

struct TestImage {
  int32_t w = 0, h = 0, bpp = 4;
  std::vector<uint8_t> px;
  CBuffer buf;

  TestImage(int32_t width, int32_t height, int32_t bytes = 4, int32_t* mmx = nullptr)
      : w(width), h(height), bpp(bytes) {
    int32_t pitch = (width * bytes + 3) & ~3;
    px.assign(size_t(pitch) * height, 0);
    CBuffer::InitView(&buf, width, bytes * 8, height, px.data());
    buf.m_pnMmx = mmx;
  }
  TestImage(const TestImage& o) : w(o.w), h(o.h), bpp(o.bpp), px(o.px) {
    CBuffer::InitView(&buf, w, bpp * 8, h, px.data());
    buf.m_pnMmx = o.buf.m_pnMmx;
  }
  uint8_t* at(int32_t x, int32_t y) { return px.data() + size_t(y) * buf.m_nPitch + size_t(x) * bpp; }
  const uint8_t* at(int32_t x, int32_t y) const { return px.data() + size_t(y) * buf.m_nPitch + size_t(x) * bpp; }
  void set(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    uint8_t* p = at(x, y);
    p[0] = b, p[1] = g, p[2] = r, p[3] = a;
  }
  // Random bytes, with the alphas drawn often from the values the formulas treat specially.
  void randomise(std::mt19937& rng) {
    static const uint8_t kAlphas[] = {0, 1, 2, 127, 128, 129, 254, 255};
    for (auto& b : px) b = static_cast<uint8_t>(rng());
    if (bpp != 4) return;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (rng() % 2) at(x, y)[3] = kAlphas[rng() % 8];
  }
};
