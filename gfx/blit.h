// The blend and blit operations that compose every picture: free functions over 32-bit B,G,R,A
// buffers that write only into the destination. Each clips against the destination and every
// buffer it reads, so no position or size can reach outside them; inside, the results are those
// of the two formulas (plain, and the two-pixel path that UseMmxPath selects).
#pragma once
#include <cstdint>

#include "gfx/buffer.h"

// Alpha blit: B, G, R toward the source by its alpha; the destination alpha becomes that alpha.
void BlendRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                 int32_t sx, int32_t sy);
// Constant-opacity blit, opacity limited to 0..255; the destination alpha is kept.
void FadeRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy, int32_t opacity);
// Alpha blit with the source alpha scaled by an opacity (255 and above: BlendRect32 exactly).
void BlendFadeRect32(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                     const CBuffer* src, int32_t sx, int32_t sy, int32_t opacity);
// BlendFadeRect32 over the whole destination from a source at least as large, read from
// (sx, sy) on and wrapping around at its right and bottom edges (up to four pieces, each blended
// as a blit of its own would blend it). With `copy` (a buffer of the destination's size), each
// finished row is copied there too, while it is still in the cache. False when it drew nothing.
bool BlendFadeWrapped32(CBuffer* dst, const CBuffer* src, int32_t sx, int32_t sy, int32_t opacity,
                        CBuffer* copy = nullptr);
// Saturating add and subtract of the source.
void BufAddBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy);
void BufSubBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                int32_t sx, int32_t sy);
// The source blended over a background at (bx, by) into the destination (whose old pixels are
// not read). The background is addressed through its own pitch.
void BlendBufferAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                      const CBuffer* src, int32_t sx, int32_t sy, const CBuffer* bg, int32_t bx,
                      int32_t by);
// The source blended over a background, then added (saturating) to the destination.
void AddBlendAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                   int32_t sx, int32_t sy, const CBuffer* bg, int32_t bx, int32_t by);
// The source pulled toward a tint colour (COLORREF 0x00BBGGRR) by strength k (0..255); the copy
// keeps the source alpha, the alpha blit then blends by it.
void BufTintCopy(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src,
                 int32_t sx, int32_t sy, uint32_t colour, int32_t k);
void BufTintAlphaBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                      const CBuffer* src, int32_t sx, int32_t sy, uint32_t colour, int32_t k);
// packed_tint 0xKKBBGGRR: tint colour in the low three bytes, strength in the top byte.
void BufTintSelect(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                   const CBuffer* src, int32_t sx, int32_t sy, uint32_t packed_tint, int flag);
void BufTintBlit(const CBuffer* src, CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 int32_t sx, int32_t sy, uint32_t packed_tint, int flag);
// Fills with a COLORREF; the alpha byte becomes 0.
void BufFillRect(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t colour);
// Table cross-fade over raw bytes: out = first where both are equal, else
// table[first * 256 + second]. No clipping: the callers hand in rows they own.
void BufBlendLut(const uint8_t* first, const uint8_t* second, uint8_t* out, int32_t width_bytes,
                 int32_t rows, int32_t first_step, int32_t second_step, int32_t out_step,
                 const uint8_t* table);

// The rectangle of a blit after clipping; false when nothing is left to draw.
struct BlitRect {
  int32_t dx = 0, dy = 0, w = 0, h = 0, sx = 0, sy = 0, bx = 0, by = 0;
};
// Clips against dst and, where given, the source at (sx, sy) and the background at (bx, by):
// every start moves with the others. All buffers must be 32-bit with pixels.
bool ClipBlit(const CBuffer* dst, const CBuffer* src, const CBuffer* bg, BlitRect& r);
