// Bilinear scaling of the picture for the window-surface presenter (display mode 1 without a
// GPU). Any part of the destination can be computed alone: a destination pixel depends only on
// the source, so a changed source rectangle is shown by scaling the part of the destination it
// reaches.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat::sdl {

class LinearScaler {
 public:
  // Source sw x sh onto destination dw x dh; pixel centres line up as a GPU's linear filter has
  // them (destination centre x + 0.5 samples source x' = (x + 0.5) * sw / dw - 0.5).
  void Configure(int32_t sw, int32_t sh, int32_t dw, int32_t dh);
  bool Configured(int32_t sw, int32_t sh, int32_t dw, int32_t dh) const {
    return sw == m_sw && sh == m_sh && dw == m_dw && dh == m_dh;
  }
  // Destination pixels [r.left, r.right) x [r.top, r.bottom) (B,G,R,A rows of src_pitch bytes
  // in, of out_pitch bytes out); out points at destination pixel (r.left, r.top).
  void Scale(const uint8_t* src, int32_t src_pitch, const RECT& r, uint8_t* out, int32_t out_pitch);
  // The destination rectangle whose pixels read any pixel of the source rectangle.
  RECT Reach(const RECT& src) const;

 private:
  struct Tap {
    int32_t at;  // first source pixel; the second is the next one
    uint32_t f;  // weight of the second, 0..255 (256ths)
  };
  static std::vector<Tap> Taps(int32_t s, int32_t d);

  int32_t m_sw = 0, m_sh = 0, m_dw = 0, m_dh = 0;
  std::vector<Tap> m_x, m_y;
  // Two source rows scaled across, kept for the destination rows that share them.
  std::vector<uint32_t> m_rows[2];
};

}  // namespace plat::sdl
