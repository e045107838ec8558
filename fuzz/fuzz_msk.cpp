// Rule masks.
#include <cstdint>

#include "gfx/msk_decoder.h"

// A rejected mask passes too; only a crash or sanitizer report fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MskImage m;
  DecodeMsk(data, size, &m);
  return 0;
}
