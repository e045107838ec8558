// Rotation in 7-bit fixed point: the rotated sprite blit and the rotate-zoom of the transitions.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gfx/scale.h"

namespace {
bool is32(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

void sin_cos_128(double degrees, int32_t& s, int32_t& c) {
  const double theta = degrees * 2.0 * std::numbers::pi / 360.0;
  s = static_cast<int32_t>(128.0 * std::sin(theta));
  c = static_cast<int32_t>(128.0 * std::cos(theta));
}
}  // namespace

void BufRotateBlit(CBuffer* dst, int32_t dx, int32_t dy, const CBuffer* src, int32_t w, int32_t h,
                   int32_t px, int32_t py, double degrees, int alpha_flag) {
  if (!is32(dst) || !is32(src) || w <= 0 || h <= 0) return;
  int32_t s, c;
  sin_cos_128(degrees, s, c);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dx)), j1 = std::min<int64_t>(w, int64_t(dst->Width()) - dx);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dy)), i1 = std::min<int64_t>(h, int64_t(dst->Height()) - dy);
  // Locals: the pixel stores could otherwise alias the buffers' own fields.
  const int64_t W = src->Width(), H = src->Height(), pitch = src->m_nPitch;
  const uint8_t* const pix = src->m_pcPix;
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + j0), int32_t(dy + i));
    const int64_t v = i - py;
    // u * c + v * s and v * c - u * s step by c and -s along the row.
    int64_t pu = (j0 - px) * c + v * s, qu = v * c - (j0 - px) * s;
    for (int64_t j = j0; j < j1; ++j, d += 4, pu += c, qu -= s) {
      const int64_t xs = px + (pu >> 7);
      const int64_t ys = py + (qu >> 7);
      if (xs < 0 || ys < 0 || xs >= W || ys >= H) continue;
      const uint8_t* p = pix + ys * pitch + xs * 4;
      if (alpha_flag) {
        const int32_t a = p[3];
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((p[k] - d[k]) * a) >> 8));
      } else {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      }
    }
  }
}

void BufRotateZoom(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                   const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                   double degrees) {
  if (!is32(dst) || !is32(src) || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  int32_t t, u;
  sin_cos_128(degrees, t, u);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dx)), j1 = std::min<int64_t>(dw, int64_t(dst->Width()) - dx);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dy)), i1 = std::min<int64_t>(dh, int64_t(dst->Height()) - dy);
  if (j1 <= j0 || i1 <= i0) return;
  const std::vector<int32_t> cols = BuildIndexTable(sw, dw, j0, j1 - j0);
  const std::vector<int32_t> rows = BuildIndexTable(sh, dh, i0, i1 - i0);
  const int64_t W = src->Width(), H = src->Height();
  const uint8_t* const pix = src->m_pcPix;
  const int64_t pitch = src->m_nPitch;
  // The column terms once per call; the row terms once per row.
  std::vector<int64_t> ux(cols.size()), tx(cols.size());
  for (size_t k = 0; k < cols.size(); ++k) {
    const int64_t x = int64_t(sx) + cols[k] - 640;
    ux[k] = u * x;
    tx[k] = t * x;
  }
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + j0), int32_t(dy + i));
    const int64_t y = int64_t(sy) + rows[size_t(i - i0)] - 360;
    const int64_t ty = t * y, uy = u * y;
    for (size_t k = 0; k < cols.size(); ++k, d += 4) {
      const int64_t p = ty + ux[k];
      const int64_t q = uy - tx[k];
      const int64_t xs = (p >> 7) + 640, ys = (q >> 7) + 360;
      if (p < -81920 || q < -46080 || xs >= W || ys >= H) {
        d[0] = d[1] = d[2] = 0;
        continue;
      }
      const uint8_t* s = pix + ys * pitch + xs * 4;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}
