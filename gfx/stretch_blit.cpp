// Table-driven nearest-sample scaling: the stretch blit, the zoom about the centre, the 8-bit
// and grey stretches.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/pixel_kernels.h"

#include "gfx/scale.h"

std::vector<int32_t> BuildIndexTable(int32_t s, int64_t n, int64_t first, int64_t count) {
  std::vector<int32_t> t;
  if (s <= 0 || n <= 0 || count <= 0) return t;
  t.resize(static_cast<size_t>(count));
  const float fs = static_cast<float>(s), fn = static_cast<float>(n);
  for (int64_t i = 0; i < count; ++i) {
    // Single precision throughout: the rounding of the tables is part of the picture.
    const float q = fs * static_cast<float>(first + i);
    const float k = std::trunc(0.5f + q / fn);
    t[size_t(i)] = k >= float(s - 1) ? s - 1 : static_cast<int32_t>(k);
  }
  return t;
}

namespace {
bool is32(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

// Output positions [lo, hi) of n that land inside a target of `size` at `pos`.
void visible_range(int64_t pos, int64_t n, int64_t size, int64_t& lo, int64_t& hi) {
  lo = std::max<int64_t>(0, -pos);
  hi = std::min<int64_t>(n, size - pos);
}
}  // namespace

void BufStretchBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    int alpha_flag) {
  if (!is32(dst) || !is32(src) || sw <= 0 || sh <= 0) return;
  // The output size is cut at the right and bottom before the tables are made.
  int64_t nw = std::min<int64_t>(std::max(dw, 0), int64_t(dst->Width()) - dx);
  int64_t nh = std::min<int64_t>(std::max(dh, 0), int64_t(dst->Height()) - dy);
  if (nw <= 0 || nh <= 0) return;
  int64_t x0, x1, y0, y1;
  visible_range(dx, nw, dst->Width(), x0, x1);
  visible_range(dy, nh, dst->Height(), y0, y1);
  if (x1 <= x0 || y1 <= y0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, nw, x0, x1 - x0);
  std::vector<int32_t> rows = BuildIndexTable(sh, nh, y0, y1 - y0);
  // Samples outside the source leave the target as it is; the table rises, so the columns that
  // sample inside form one run.
  int64_t j0 = 0, j1 = int64_t(cols.size());
  while (j0 < j1 && int64_t(sx) + cols[size_t(j0)] < 0) ++j0;
  while (j1 > j0 && int64_t(sx) + cols[size_t(j1 - 1)] >= src->Width()) --j1;
  if (j1 <= j0) return;
  const int64_t n = j1 - j0;
  // Each source row is sampled once into a line and the line laid on every target row it
  // covers.
  std::vector<uint32_t> line(static_cast<size_t>(n));
  int64_t sampled = -1;
  for (int64_t i = y0; i < y1; ++i) {
    const int64_t ys = int64_t(sy) + rows[size_t(i - y0)];
    if (ys < 0 || ys >= src->Height()) continue;
    if (ys != sampled) {
      const uint8_t* srow = src->m_pcPix + ys * src->m_nPitch + int64_t(sx) * 4;
      for (int64_t j = 0; j < n; ++j) std::memcpy(&line[size_t(j)], srow + int64_t(cols[size_t(j0 + j)]) * 4, 4);
      sampled = ys;
    }
    uint8_t* d = dst->At(int32_t(dx + x0 + j0), int32_t(dy + i));
    if (alpha_flag) {
      pix::blend_row<pix::Formula::Plain, pix::Weight::SrcAlpha, pix::AlphaOut::KeepBase>(
          d, d, reinterpret_cast<const uint8_t*>(line.data()), n, 0);
    } else {
      for (int64_t j = 0; j < n; ++j) {
        uint32_t v;
        std::memcpy(&v, d + j * 4, 4);
        v = (line[size_t(j)] & 0x00FFFFFFu) | (v & 0xFF000000u);
        std::memcpy(d + j * 4, &v, 4);
      }
    }
  }
}

void BufZoomDispatch(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                     const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int fast_path) {
  if (fast_path && dw > 0 && dh > 0) {
    if (int64_t(sw) == 2 * int64_t(dw) && int64_t(sh) == 2 * int64_t(dh))
      return BufShrink2(dst, dx, dy, dw, dh, src, sx, sy);
    if (int64_t(sw) == 4 * int64_t(dw) && int64_t(sh) == 4 * int64_t(dh))
      return BufShrink4(dst, dx, dy, dw, dh, src, sx, sy);
  }
  BufStretchBlit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 0);
}

namespace {
// The target rectangle and source crop of a zoom by z about (640, 360).
void zoom_rects(const CBuffer* src, double z, ZoomRect& t, ZoomRect& c) {
  const int32_t W = src->Width(), H = src->Height();
  t = c = ZoomRect{0, 0, W, H};
  if (z > 1) {
    c.w = static_cast<int32_t>(W / z);
    c.h = static_cast<int32_t>(H / z);
  } else if (z < 1) {
    t.w = static_cast<int32_t>(std::clamp(z * W, -2.0e9, 2.0e9));
    t.h = static_cast<int32_t>(std::clamp(z * H, -2.0e9, 2.0e9));
  }
  t.x = 640 - (t.w >> 1);
  t.y = 360 - (t.h >> 1);
  c.x = 640 - (c.w >> 1);
  c.y = 360 - (c.h >> 1);
}
}  // namespace

void BufZoomCentre(const CBuffer* src, CBuffer* dst, double z, ZoomRect* out, int draw_flag) {
  ZoomRect t, c;
  zoom_rects(src, z, t, c);
  if (z < 1 && out) *out = t;
  if (z != 0 && draw_flag == 1) BufZoomDispatch(dst, t.x, t.y, t.w, t.h, src, c.x, c.y, c.w, c.h, 0);
}

void BufRotateZoomCentre(CBuffer* dst, const CBuffer* src, double z, double degrees) {
  ZoomRect t, c;
  zoom_rects(src, z, t, c);
  BufRotateZoom(dst, t.x, t.y, t.w, t.h, src, c.x, c.y, c.w, c.h, degrees);
}

void BufStretch8(CBuffer* dst, int32_t dw, int32_t dh, const CBuffer* src, int32_t sw, int32_t sh) {
  if (!dst->m_pcPix || !src->m_pcPix || dst->m_wBytesPerPixel != 1 || src->m_wBytesPerPixel != 1) return;
  const int32_t w = std::min(std::max(dw, 0), dst->Width()), h = std::min(std::max(dh, 0), dst->Height());
  sw = std::min(sw, src->Width());
  sh = std::min(sh, src->Height());
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, w, 0, w);
  std::vector<int32_t> rows = BuildIndexTable(sh, h, 0, h);
  const int32_t H = src->Height();
  for (int32_t i = 0; i < h; ++i) {
    const uint8_t* s = src->m_pcPix + int64_t(H - 1 - rows[size_t(i)]) * src->m_nPitch;
    uint8_t* d = dst->m_pcPix + int64_t(i) * dst->m_nPitch;
    for (int32_t j = 0; j < w; ++j) d[j] = s[cols[size_t(j)]];
  }
}

void BufStretchGrey(int32_t y0, CBuffer* dst, int32_t w, int32_t h, const CBuffer* src,
                    int32_t sw, int32_t sh, float f) {
  if (!is32(dst) || !src->m_pcPix || src->m_wBytesPerPixel != 1) return;
  f = std::clamp(f, 0.0f, 1.0f);
  sw = std::min(sw, src->Width());
  sh = std::min(sh, src->Height());
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const int64_t ow = std::min<int64_t>(w, dst->Width());
  int64_t i0, i1;
  visible_range(y0, h, dst->Height(), i0, i1);
  if (ow <= 0 || i1 <= i0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, w, 0, ow);
  std::vector<int32_t> rows = BuildIndexTable(sh, h, i0, i1 - i0);
  for (int64_t i = i0; i < i1; ++i) {
    const uint8_t* s = src->m_pcPix + int64_t(rows[size_t(i - i0)]) * src->m_nPitch;
    uint8_t* d = dst->At(0, int32_t(y0 + i));
    for (int64_t j = 0; j < ow; ++j, d += 4) {
      const uint8_t v = static_cast<uint8_t>(f * static_cast<float>(s[cols[size_t(j)]]));
      d[0] = d[1] = d[2] = v;
      d[3] = v ? 255 : 0;
    }
  }
}
