// The fixed tables of the transition and raster primitives.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// T[i] = round(32 + 32 sin(2 pi i / 64)), i = 0..64.
extern const std::array<int32_t, 65> g_anWaveTable;

// Step s (0..15) of the pattern dissolve: row r (cell row mod 4) of the 4 x 4 cell mask, bit c
// (cell column mod 4) set where the cell still shows the picture being left.
uint8_t DissolveMaskRow(int32_t s, int32_t r);

// One particle of the scatter: grid point and end point in an 800 x 600 space.
struct ParticlePath {
  int32_t x0, y0, x1, y1;
};
constexpr int32_t kParticleCount = 1024;
extern const std::array<ParticlePath, kParticleCount> g_aParticlePaths;
