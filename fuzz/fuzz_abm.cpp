// Every .abm kind through the cell image and the buffer decoder, with the sequence and group
// accessors the screens use.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/abm_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBuffer dest;
  if (dest.Create(1, 48, 64, nullptr) == 0) {
    DecodeAbmToBuffer(data, size, &dest);
    CBuffer::Release(&dest);
  }
  CCellImage img;
  img.DecodeAbm(std::vector<uint8_t>(data, data + size));
  for (int32_t s = 0; s < 4; ++s) {
    int32_t n = img.GetSequenceLength(s);
    for (int32_t i = 0; i < n && i < 16; ++i) img.GetSequenceFrame(s, i);
    CellRect r;
    img.GetGroupRect(s, &r);
  }
  // A second decode over the first, as a screen loads its next picture.
  img.DecodeAbm(std::vector<uint8_t>(data, data + size / 2));
  return 0;
}
