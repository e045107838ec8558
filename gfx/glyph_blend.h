// Blending one 8-bit coverage bitmap in a colour into 32-bit pixels. The plain loops are the
// reference; the SSE2 and AVX2 rows give the same bytes, several pixels at a time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace glyph {

enum class BlendPath { Reference, Sse2, Avx2 };

// Whether this build and processor can run the path.
bool PathAvailable(BlendPath path);
// The fastest path there is.
BlendPath BestPath();

// Blends `h` rows of `width` coverage bytes into rows of pixels `pitch` bytes apart.
// Pair (the MMX switch): two pixels at a time, pairs of coverage 0 left alone, every byte
// d + ((c - d) * (v >> 1) >> 7) with the alpha colour 0; an odd last column is not drawn.
// Plain: coverage 0 left alone, B, G, R d + ((c - d) * v >> 8), alpha kept.
void BlendRows(BlendPath path, uint8_t* dest, size_t pitch, const uint8_t* bitmap, int32_t width, int32_t h,
               uint32_t colorref, bool pair);

}  // namespace glyph
