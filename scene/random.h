// The engine's one pseudo-random generator: the C library's linear congruential sequence with its
// 15-bit results. It is seeded once at start-up from the time source; tests seed it to get fixed
// sequences. Nothing reseeds it per call.
#pragma once
#include <cstdint>

constexpr int32_t kEngineRandMax = 0x7FFF;

// One step of the sequence and the value a state gives; the 32-bit state wraps by definition.
constexpr uint32_t NextRandState(uint32_t state) { return state * 214013u + 2531011u; }
constexpr int32_t RandValue(uint32_t state) { return static_cast<int32_t>((state >> 16) & 0x7FFFu); }

// Starts the sequence again from `seed` (the state starts at 1, as the C library's does).
void EngineSrand(uint32_t seed);
// The next value of the sequence, 0..kEngineRandMax.
int32_t EngineRand();
// The state itself, for loops that step it inline with NextRandState and put it back when done,
// leaving it as that many EngineRand calls would.
uint32_t EngineRandState();
void EngineSetRandState(uint32_t state);
