// The engine's one pseudo-random generator: the C library's 15-bit range, seeded once at start-up
// from the time source (tests seed it themselves). Nothing reseeds it per call.
#pragma once
#include <cstdint>

constexpr int32_t kEngineRandMax = 32767;

void EngineSrand(uint32_t seed);
// The next value, 0 to 32767.
int32_t EngineRand();
