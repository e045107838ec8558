// Rectangle fill with a COLORREF.
#include <cstring>

#include "gfx/blit.h"

void BufFillRect(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t colour) {
  BlitRect r{dx, dy, w, h};
  if (!ClipBlit(dst, nullptr, nullptr, r)) return;
  // Swaps red and blue into B, G, R, A byte order with alpha 0: 0x00112233 becomes 0x00332211.
  const uint32_t px = ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
  uint8_t* row0 = dst->At(r.dx, r.dy);
  for (int32_t x = 0; x < r.w; ++x) std::memcpy(row0 + x * 4, &px, 4);
  // The finished first row serves as the pattern for the rest.
  for (int32_t y = 1; y < r.h; ++y) std::memcpy(dst->At(r.dx, r.dy + y), row0, size_t(r.w) * 4);
}
