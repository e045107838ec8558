#include "scene/random.h"

namespace {
// The classic linear congruential generator of the C library's rand(), kept in 32 bits.
uint32_t s_dwSeed = 1;
}  // namespace

void EngineSrand(uint32_t seed) { s_dwSeed = seed; }

int32_t EngineRand() {
  s_dwSeed = s_dwSeed * 214013u + 2531011u;
  return static_cast<int32_t>((s_dwSeed >> 16) & 0x7FFFu);
}
