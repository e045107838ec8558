/*
 * Keeps the single generator state that all callers share, so each draw shifts the sequence for
 * the others.
 */
#include "scene/random.h"

namespace {
uint32_t g_dwRandState = 1;
}  // namespace

void EngineSrand(uint32_t seed) { g_dwRandState = seed; }

int32_t EngineRand() {
  // Stepping comes first: state 1 becomes 2745024, whose high bits give 41.
  g_dwRandState = NextRandState(g_dwRandState);
  return RandValue(g_dwRandState);
}

uint32_t EngineRandState() { return g_dwRandState; }

void EngineSetRandState(uint32_t state) { g_dwRandState = state; }
