// Table cross-fade over raw bytes.
#include <cstring>

#include "gfx/blit.h"

void BufBlendLut(const uint8_t* first, const uint8_t* second, uint8_t* out, int32_t width_bytes,
                 int32_t rows, int32_t first_step, int32_t second_step, int32_t out_step,
                 const uint8_t* table) {
  if (!first || !second || !out || !table || width_bytes <= 0 || rows <= 0) return;
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* a = first + int64_t(y) * first_step;
    const uint8_t* b = second + int64_t(y) * second_step;
    uint8_t* o = out + int64_t(y) * out_step;
    int32_t i = 0;
    // Unchanged stretches (most of a cross-fade between similar pictures) go eight at a time.
    for (; i + 8 <= width_bytes; i += 8) {
      uint64_t va, vb;
      std::memcpy(&va, a + i, 8);
      std::memcpy(&vb, b + i, 8);
      if (va == vb) {
        std::memcpy(o + i, &va, 8);
        continue;
      }
      for (int j = i; j < i + 8; ++j) o[j] = a[j] == b[j] ? a[j] : table[a[j] * 256 + b[j]];
    }
    for (; i < width_bytes; ++i) o[i] = a[i] == b[i] ? a[i] : table[a[i] * 256 + b[i]];
  }
}
