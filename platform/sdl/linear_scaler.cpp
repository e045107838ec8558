#include "platform/sdl/linear_scaler.h"

#include <algorithm>
#include <cstring>

namespace plat::sdl {
namespace {

// A pixel's four bytes spread over four 16-bit lanes, so that one multiply weighs all of them.
inline uint64_t spread(uint32_t p) { return (p & 0x00FF00FFu) | (uint64_t(p & 0xFF00FF00u) << 24); }
inline uint32_t gather(uint64_t v) { return uint32_t(v & 0x00FF00FFu) | uint32_t((v >> 24) & 0xFF00FF00u); }

inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
  if (f == 0) return a;
  const uint64_t v = spread(a) * (256 - f) + spread(b) * f + 0x0080008000800080ull;
  return gather((v >> 8) & 0x00FF00FF00FF00FFull);
}

inline uint32_t load(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

std::vector<LinearScaler::Tap> LinearScaler::Taps(int32_t s, int32_t d) {
  std::vector<Tap> taps(size_t(std::max(d, 0)));
  for (int32_t x = 0; x < d; ++x) {
    // (x + 0.5) * s / d - 0.5 in 256ths, rounded to the nearest.
    const int64_t u = ((int64_t(2 * x + 1) * s * 256) + d) / (int64_t(2) * d) - 128;
    Tap t{0, 0};
    if (u > 0) {
      t.at = int32_t(u >> 8);
      t.f = uint32_t(u & 255);
    }
    if (t.at >= s - 1) {
      t.at = s - 1;
      t.f = 0;
    }
    taps[size_t(x)] = t;
  }
  return taps;
}

void LinearScaler::Configure(int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  m_sw = sw, m_sh = sh, m_dw = dw, m_dh = dh;
  m_x = Taps(sw, dw);
  m_y = Taps(sh, dh);
}

void LinearScaler::Scale(const uint8_t* src, int32_t src_pitch, const RECT& r, uint8_t* out, int32_t out_pitch) {
  const int32_t x0 = std::max(r.left, 0), x1 = std::min(r.right, m_dw);
  const int32_t y0 = std::max(r.top, 0), y1 = std::min(r.bottom, m_dh);
  if (x1 <= x0 || y1 <= y0) return;
  const size_t n = size_t(x1 - x0);
  auto across = [&](int k, int32_t sy) {
    m_rows[k].resize(n);
    const uint8_t* row = src + size_t(sy) * size_t(src_pitch);
    for (size_t i = 0; i < n; ++i) {
      const Tap& t = m_x[size_t(x0) + i];
      const uint8_t* p = row + size_t(t.at) * 4;
      m_rows[k][i] = t.f ? lerp(load(p), load(p + 4), t.f) : load(p);
    }
  };
  // The source rows scaled across in slots 0 (upper) and 1; destination rows go down, so each
  // source row is scaled once.
  int32_t at[2] = {-1, -1};
  for (int32_t y = y0; y < y1; ++y) {
    const Tap& t = m_y[size_t(y)];
    if (at[0] != t.at) {
      if (at[1] == t.at) {
        std::swap(m_rows[0], m_rows[1]);
        std::swap(at[0], at[1]);
      } else {
        across(0, t.at);
        at[0] = t.at;
      }
    }
    const uint32_t* a = m_rows[0].data();
    const uint32_t* b = a;
    if (t.f) {
      if (at[1] != t.at + 1) {
        across(1, t.at + 1);
        at[1] = t.at + 1;
      }
      b = m_rows[1].data();
    }
    uint8_t* o = out + size_t(y - r.top) * size_t(out_pitch) + size_t(x0 - r.left) * 4;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t v = lerp(a[i], b[i], t.f);
      std::memcpy(o + i * 4, &v, 4);
    }
  }
}

RECT LinearScaler::Reach(const RECT& src) const {
  if (m_sw <= 0 || m_sh <= 0) return RECT{};
  // Source pixel x is read by the destination pixels whose first tap is x - 1 or x; one pixel of
  // margin each side covers the rounding of the tap positions.
  auto lo = [](int32_t s, int32_t d, int32_t v) { return int32_t(std::max<int64_t>(0, int64_t(v - 1) * d / s - 1)); };
  auto hi = [](int32_t s, int32_t d, int32_t v) {
    return int32_t(std::min<int64_t>(d, (int64_t(v + 1) * d + s - 1) / s + 1));
  };
  return RECT{lo(m_sw, m_dw, src.left), lo(m_sh, m_dh, src.top), hi(m_sw, m_dw, src.right), hi(m_sh, m_dh, src.bottom)};
}

}  // namespace plat::sdl
