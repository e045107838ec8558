// Small pictures for the transition tests: owned pixels behind a CBuffer view, optionally with a
// sentinel border around the view so that a write outside it shows.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "gfx/buffer.h"

namespace scene_test {

inline int32_t g_nMmxOn = 1;
inline int32_t g_nMmxOff = 0;

constexpr uint32_t kSentinel = 0xA5C3E1F7u;

inline uint32_t bgra(uint32_t b, uint32_t g, uint32_t r, uint32_t a) { return b | g << 8 | r << 16 | a << 24; }
inline uint32_t chan(uint32_t px, int c) { return (px >> (8 * c)) & 0xFF; }

struct Picture {
  int32_t w = 0, h = 0, guard = 0;
  std::vector<uint32_t> px;
  CBuffer buf;

  Picture(int32_t width, int32_t height, const std::function<uint32_t(int32_t, int32_t)>& f,
          int32_t guard_px = 0, int32_t* mmx = &g_nMmxOn)
      : w(width), h(height), guard(guard_px) {
    const int32_t pw = w + 2 * guard;
    px.assign(size_t(pw) * size_t(h + 2 * guard), kSentinel);
    CBuffer::InitView(&buf, w, 32, h, reinterpret_cast<uint8_t*>(px.data() + size_t(guard) * pw + guard));
    buf.m_nPitch = pw * 4;
    buf.m_pnMmx = mmx;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) set(x, y, f(x, y));
  }
  Picture(int32_t width, int32_t height, uint32_t colour, int32_t guard_px = 0)
      : Picture(width, height, [colour](int32_t, int32_t) { return colour; }, guard_px) {}
  Picture(const Picture&) = delete;

  uint32_t* row(int32_t y) { return reinterpret_cast<uint32_t*>(buf.m_pcPix + int64_t(y) * buf.m_nPitch); }
  uint32_t at(int32_t x, int32_t y) { return row(y)[x]; }
  void set(int32_t x, int32_t y, uint32_t v) { row(y)[x] = v; }
  void fill(const std::function<uint32_t(int32_t, int32_t)>& f) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) set(x, y, f(x, y));
  }
  // Every pixel of the border still holds the sentinel.
  bool border_intact() const {
    const int32_t pw = w + 2 * guard;
    for (int32_t y = 0; y < h + 2 * guard; ++y)
      for (int32_t x = 0; x < pw; ++x) {
        const bool inside = x >= guard && x < guard + w && y >= guard && y < guard + h;
        if (!inside && px[size_t(y) * pw + x] != kSentinel) return false;
      }
    return true;
  }
  // Pixels that differ from `other` (same size).
  int64_t diff(Picture& other) {
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) n += at(x, y) != other.at(x, y);
    return n;
  }
};

// The fixed pictures of the tests: an old gradient and a new gradient running the other way.
inline uint32_t old_px(int32_t x, int32_t y) { return bgra(x & 255, y & 255, 0x40, 0x11); }
inline uint32_t new_px(int32_t x, int32_t y) { return bgra(255 - (x & 255), (x + y) & 255, 0xC0, 0x22); }

}  // namespace scene_test
