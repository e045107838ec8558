// The wide glyph rows against the plain loops: the same bytes for random bitmaps, colours,
// widths and positions, on both switch values, up to the picture's edges.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/anti_font.h"
#include "gfx/glyph_blend.h"

namespace {

using glyph::BlendPath;

constexpr BlendPath kFast[] = {BlendPath::Sse2, BlendPath::Avx2};
const char* name_of(BlendPath p) { return p == BlendPath::Sse2 ? "sse2" : "avx2"; }

// Coverage as glyphs have it: runs of 0, the weights that round to nothing (1), full 255,
// and anything between.
std::vector<uint8_t> random_coverage(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  std::uniform_int_distribution<int> kind(0, 5), any(0, 255), run(1, 12);
  for (size_t i = 0; i < n;) {
    int k = kind(rng);
    size_t len = std::min<size_t>(size_t(run(rng)), n - i);
    for (size_t j = 0; j < len; ++j, ++i)
      v[i] = k <= 1 ? 0 : k == 2 ? uint8_t(any(rng) & 1) : k == 3 ? 255 : uint8_t(any(rng));
  }
  return v;
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

uint32_t random_colour(std::mt19937& rng) {
  const uint32_t fixed[] = {0, 0xFFFFFF, 0x202020, 0xFF00FF00};  // the high byte is never read
  uint32_t r = rng();
  return r % 4 == 0 ? fixed[(r >> 2) % 4] : r;
}

TEST(GlyphBlend, WideRowsGiveTheReferenceBytes) {
  std::mt19937 rng(118);
  const int32_t widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 24, 31, 32, 33, 40, 72, 256};
  for (BlendPath path : kFast) {
    if (!glyph::PathAvailable(path)) continue;
    for (int32_t width : widths)
      for (int pass = 0; pass < 6; ++pass)
        for (bool pair : {true, false}) {
          const int32_t h = 1 + int32_t(rng() % 30);
          const size_t pitch = size_t(width) * 4 + 36;  // the bytes past each row must stay as they are
          const auto bitmap = random_coverage(rng, size_t(width) * size_t(h));
          const auto start = random_bytes(rng, pitch * size_t(h));
          const uint32_t colour = random_colour(rng);
          auto want = start, got = start;
          glyph::BlendRows(BlendPath::Reference, want.data(), pitch, bitmap.data(), width, h, colour, pair);
          glyph::BlendRows(path, got.data(), pitch, bitmap.data(), width, h, colour, pair);
          ASSERT_EQ(got, want) << name_of(path) << " width " << width << " h " << h << " pair " << pair
                               << " colour " << std::hex << colour;
        }
  }
}

TEST(GlyphBlend, EveryCoverageAgainstEveryDestinationByte) {
  // Exhaustive over (coverage, destination byte) for the extreme and a middle colour.
  const int32_t width = 256;
  std::vector<uint8_t> bitmap(size_t(width) * 256);
  for (size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = uint8_t(i % 256);
  std::vector<uint8_t> start(bitmap.size() * 4);
  for (size_t i = 0; i < start.size(); ++i) start[i] = uint8_t(i / (size_t(width) * 4));  // row r holds r
  for (BlendPath path : kFast) {
    if (!glyph::PathAvailable(path)) continue;
    for (uint32_t colour : {0x000000u, 0xFFFFFFu, 0x7F80FFu, 0x01FE00u})
      for (bool pair : {true, false}) {
        auto want = start, got = start;
        glyph::BlendRows(BlendPath::Reference, want.data(), size_t(width) * 4, bitmap.data(), width, 256, colour, pair);
        glyph::BlendRows(path, got.data(), size_t(width) * 4, bitmap.data(), width, 256, colour, pair);
        ASSERT_EQ(got, want) << name_of(path) << " colour " << std::hex << colour << " pair " << pair;
      }
  }
}

TEST(GlyphBlend, PicturePositionsUpToTheEdges) {
  std::mt19937 rng(720);
  struct Case {
    int32_t x, y, width, h;
    bool drawn;
  } cases[] = {
      {0, 0, 32, 24, true},       {1247, 100, 32, 24, true},  // ends at column 1279
      {1248, 100, 32, 24, false}, {1250, 100, 32, 24, false},  // would reach column 1280
      {1250, 100, 24, 24, true},  {100, 695, 32, 24, true},    // ends at row 719
      {100, 696, 32, 24, false},  {-1, 100, 32, 24, false},
      {100, -3, 32, 24, false},   {1207, 655, 72, 64, true},   // the largest font at the corner
      {1208, 655, 72, 64, false}, {1247, 695, 32, 24, true},
      {1279, 0, 0, 24, false},    {500, 300, 2, 5, true},
  };
  std::vector<uint8_t> start = random_bytes(rng, size_t(1280) * 720 * 4);
  for (BlendPath path : kFast) {
    if (!glyph::PathAvailable(path)) continue;
    for (const Case& c : cases)
      for (bool pair : {true, false}) {
        auto bitmap = random_coverage(rng, size_t(c.width) * size_t(c.h));
        if (!bitmap.empty()) bitmap[0] = 255;  // at least one pixel changes when drawn
        const uint32_t colour = random_colour(rng) ^ 0x808080;
        auto want = start, got = start;
        CAntiFont::BlendGlyph(want.data(), c.x, c.y, bitmap.data(), c.width, c.h, colour, pair, BlendPath::Reference);
        CAntiFont::BlendGlyph(got.data(), c.x, c.y, bitmap.data(), c.width, c.h, colour, pair, path);
        EXPECT_EQ(want != start, c.drawn) << c.x << "," << c.y;
        ASSERT_TRUE(got == want) << name_of(path) << " at " << c.x << "," << c.y << " width " << c.width
                                 << " pair " << pair;
      }
  }
}

}  // namespace
