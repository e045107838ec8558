// Nearest-sample scaling and rotation over index tables, and the exact 2x and 4x reductions.
// Like the blits, every operation clips against each buffer it touches.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/buffer.h"

// Entry i of a table of n positions sampling a span of s: trunc(0.5 + float(s) * i / float(n))
// in single precision, limited to s - 1. Entries first..first+count-1 only.
std::vector<int32_t> BuildIndexTable(int32_t s, int64_t n, int64_t first, int64_t count);

// A rectangle as the zoom reports it.
struct ZoomRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

void BufStretchBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    int alpha_flag);
// Zoom by z about the screen centre (640, 360); reports the target rectangle when z < 1.
void BufZoomCentre(const CBuffer* src, CBuffer* dst, double z, ZoomRect* out, int draw_flag);
void BufZoomDispatch(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                     const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int fast_path);
// Box reductions: each target pixel is the mean (sum shifted right) of a 2x2 or 4x4 block on
// B, G, R; the target alpha is kept.
void BufShrink2(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy);
void BufShrink4(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy);
// 8-bit plane scaled and turned upside down (a bottom-up bitmap comes out upright).
void BufStretch8(CBuffer* dst, int32_t dw, int32_t dh, const CBuffer* src, int32_t sw, int32_t sh);
// 8-bit grey scaled into rows y0.. of a 32-bit target at column 0, at intensity f (0..1).
void BufStretchGrey(int32_t y0, CBuffer* dst, int32_t w, int32_t h, const CBuffer* src,
                    int32_t sw, int32_t sh, float f);
// Rotated copy about the pivot (px, py) of a w x h rectangle placed at (dx, dy).
void BufRotateBlit(CBuffer* dst, int32_t dx, int32_t dy, const CBuffer* src, int32_t w, int32_t h,
                   int32_t px, int32_t py, double degrees, int alpha_flag);
void BufRotateZoomCentre(CBuffer* dst, const CBuffer* src, double z, double degrees);
// Scaled and rotated copy about (640, 360); what falls off the source becomes black.
void BufRotateZoom(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                   const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                   double degrees);
