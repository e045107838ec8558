/*
 * Supplies the fixed data of the transitions: a sine table, the masks of a 16-step dissolve and
 * 1,024 particle paths. Masks and paths are built by constexpr functions, from a drawn pattern and
 * a seeded random sequence. The sine table and the paths are read directly, while the masks are
 * reached through a lookup that brings its indices into range.
 */
#include "scene/trans_tables.h"

#include "scene/random.h"

// Entry 64 repeats entry 0, so reading i + 1 stays in bounds for i up to 63.
const std::array<int32_t, 65> g_anWaveTable = {
    32, 35, 38, 41, 44, 47, 50, 52, 55, 57, 59, 60, 62, 63, 63, 64, 64, 64, 63, 63, 62, 60,
    59, 57, 55, 52, 50, 47, 44, 41, 38, 35, 32, 29, 26, 23, 20, 17, 14, 12, 9,  7,  5,  4,
    2,  1,  1,  0,  0,  0,  1,  1,  2,  4,  5,  7,  9,  12, 14, 17, 20, 23, 26, 29, 32};

namespace {
// Rows top to bottom, columns left to right: '#' keeps the old picture, '.' shows the new one.
constexpr const char* kDissolveSteps[16][4] = {
    {"####", "####", "####", "####"}, {"#.##", "####", "####", "####"},
    {"#.##", "####", "###.", "####"}, {"#.##", "####", "#.#.", "####"},
    {"#.#.", "####", "#.#.", "####"}, {"#.#.", "##.#", "#.#.", "####"},
    {"#.#.", "##.#", "#.#.", ".###"}, {"#.#.", ".#.#", "###.", ".#.#"},
    {"#...", ".#.#", "#.#.", ".#.#"}, {"#...", ".#.#", "..#.", ".#.#"},
    {"....", ".#.#", "..#.", ".#.#"}, {"....", ".#.#", "....", ".#.#"},
    {"....", ".#..", "....", ".#.#"}, {"....", ".#..", "....", "...#"},
    {"....", ".#..", "....", "...."}, {"....", "....", "....", "...."},
};

// Column c becomes bit c, so the leftmost character is the lowest bit: "#.##" gives 1 + 4 + 8 =
// 13.
constexpr std::array<std::array<uint8_t, 4>, 16> build_dissolve() {
  std::array<std::array<uint8_t, 4>, 16> t{};
  for (int s = 0; s < 16; ++s)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (kDissolveSteps[s][r][c] == '#') t[s][r] = static_cast<uint8_t>(t[s][r] | (1u << c));
  return t;
}
constexpr auto kDissolveMask = build_dissolve();
}  // namespace

uint8_t DissolveMaskRow(int32_t s, int32_t r) {
  if (s < 0) s = 0;
  if (s > 15) s = 15;
  // The & 3 wraps negative rows as well: -1 gives 3.
  return kDissolveMask[size_t(s)][size_t(r & 3)];
}

namespace {
// The end points were drawn once from the C library's sequence seeded with 1154435449: first the
// 1,024 x values (mod 800), then the 1,024 y values (mod 600).
constexpr uint32_t kParticleSeed = 1154435449u;

constexpr std::array<ParticlePath, kParticleCount> build_particles() {
  std::array<ParticlePath, kParticleCount> t{};
  uint32_t state = kParticleSeed;
  for (int32_t i = 0; i < kParticleCount; ++i) {
    t[size_t(i)].x0 = 12 + 25 * (i % 32);
    t[size_t(i)].y0 = 9 + 75 * (i / 32) / 4;  // 9 + floor(18.75 * row)
    state = NextRandState(state);
    t[size_t(i)].x1 = RandValue(state) % 800;
  }
  // A separate loop, because both share one sequence: drawing y next to x in the first loop would
  // change the end points.
  for (int32_t i = 0; i < kParticleCount; ++i) {
    state = NextRandState(state);
    t[size_t(i)].y1 = RandValue(state) % 600;
  }
  return t;
}
}  // namespace

const std::array<ParticlePath, kParticleCount> g_aParticlePaths = build_particles();
