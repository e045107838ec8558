// Plain bitmaps into a destination smaller and one larger than most inputs.
#include <cstdint>

#include "gfx/bmp_decoder.h"
#include "gfx/buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int32_t side : {3, 40}) {
    CBuffer dest;
    if (dest.Create(1, side, side + 1, nullptr) != 0) continue;
    DecodeBmpToBuffer(data, size, &dest);
    CBuffer::Release(&dest);
  }
  return 0;
}
