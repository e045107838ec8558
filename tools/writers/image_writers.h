// Our own writers of the game's image formats, for tests, tools and the demo game. Pixels are
// B,G,R,A bytes, rows top-down.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The colour run-length code of `pixels` pixels. Transparent pixels (alpha 0) are stored black.
Bytes EncodeColourRle(const uint8_t* bgra, size_t pixels);
// The palettised run-length code of kind -8; alpha-0 pixels take palette entry 0.
Bytes EncodeIndexedRle(const uint8_t* index, const uint8_t* alpha, size_t pixels);

Bytes WriteAbm32(int32_t w, int32_t h, const Bytes& bgra);
// Raw colour; top-down rows are exactly 3 * w. Bottom-up rows are padded to 4 bytes as the cell
// image reads them, or with pad_bottom_up false exactly 3 * w as the sprite loader reads them.
Bytes WriteAbm24(int32_t w, int32_t h, const Bytes& bgra, bool bottom_up, bool pad_bottom_up = true);
// palette: 256 B,G,R,reserved entries; rows of exactly w indices.
Bytes WriteAbm8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, bool bottom_up);
Bytes WriteAbmM8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, const Bytes& alpha);

struct AbmFrame {
  int32_t x = 0, y = 0, w = 0, h = 0;  // kind 2 only; kinds 1 and 3 use the image size
  uint8_t group = 0;                    // kind 2: consecutive equal ids form one group
  Bytes bgra;
};
struct AbmSequence {
  uint8_t flag = 0;
  uint8_t mode = 0;
  std::vector<uint16_t> frames;
};
// Kinds 1 (frame 0 raw, the rest coded), 2 (frames with rectangles and groups), 3 (all coded).
Bytes WriteAbmFrames(int kind, int32_t w, int32_t h, uint16_t groups, const std::vector<AbmFrame>& frames,
                     const std::vector<AbmSequence>& sequences);

// .bmp: 8 bits (palette, rows padded to 4) or 24 bits; bottom-up when asked, else a negative height.
// The info header is 40 bytes (BITMAPINFOHEADER), or 108 or 124 (the V4 and V5 headers editors
// write by default); the palette and the rows follow it.
Bytes WriteBmp8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, bool bottom_up,
                uint32_t header_size = 40);
Bytes WriteBmp24(int32_t w, int32_t h, const Bytes& bgra, bool bottom_up, uint32_t header_size = 40);
// .msk: the 8-bit header and w x h thresholds straight after it, as given.
Bytes WriteMsk(int32_t w, int32_t h, const Bytes& thresholds);
