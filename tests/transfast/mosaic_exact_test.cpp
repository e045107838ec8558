// The mosaic's paths against the plain form: the multiply that stands in for the block division
// checked for every count a block can have, then every path byte for byte over sizes that put
// the four-row passes and their leftovers, the vector runs and their tails, and cut edge blocks
// each in play.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "scene/trans_mosaic.h"
#include "scene/trans_primitives.h"
#include "scene/trans_sums.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

namespace {

TEST(MosaicQuotient, MultiplyIsExactForEveryBlock) {
  // A block is at most 40 x 40 pixels of at most 255. The multiply's quotient never falls as the
  // sum grows, so it is exact for every sum once it is at both ends of each quotient's run.
  for (uint32_t count = 1; count <= 40 * 40; ++count) {
    const trans::Divider div(count);
    for (uint32_t q = 0; q <= 255; ++q) {
      ASSERT_EQ(div(q * count), q) << "count " << count;
      ASSERT_EQ(div(q * count + count - 1), q) << "count " << count;
    }
  }
}

using transfast::Diff;
using transfast::Pic;

struct Path {
  const char* name;
  trans::MosaicPath path;
};
const Path kPaths[] = {{"best", trans::MosaicPath::Best}, {"sse2", trans::MosaicPath::Sse2}};

void ExpectSameFrom(const Pic& src, const Pic& start, const std::vector<float>& xs) {
  for (float x : xs) {
    Pic want(start);
    ref::Mosaic(&want.b, &src.b, x);
    for (const Path& p : kPaths) {
      Pic got(start);
      trans::MosaicOn(&got.b, &src.b, x, p.path);
      ASSERT_EQ(Diff(got, want), "") << p.name << " " << start.b.Width() << "x" << start.b.Height() << " from "
                                     << src.b.Width() << "x" << src.b.Height() << " at " << x;
    }
  }
}

void ExpectSame(int32_t tw, int32_t th, int32_t sw, int32_t sh, const std::vector<float>& xs) {
  const Pic src(sw, sh, uint32_t(tw * 31 + sw)), start(tw, th, uint32_t(th * 17 + sh));
  ExpectSameFrom(src, start, xs);
}

// A progress for every block size 8 .. 40, and the ends and beyond.
std::vector<float> EveryBlockSize() {
  std::vector<float> xs;
  for (int32_t n = 8; n <= 40; ++n) xs.push_back((float(n - 8) + 0.25f) / 32.0f);
  xs.insert(xs.end(), {0.0f, 1.0f / 256.0f, 255.0f / 256.0f, 1.0f, 1.5f, -0.5f,
                       std::numeric_limits<float>::quiet_NaN()});
  return xs;
}

TEST(MosaicPaths, NarrowAndShortPicturesAtEveryBlockSize) {
  // Widths about the four- and eight-pixel runs; heights that leave one to three rows over after
  // the four-row passes of a band, and bands cut by the bottom edge.
  for (int32_t w : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 23, 41, 81}) ExpectSame(w, 5, w, 5, EveryBlockSize());
  for (int32_t h : {1, 2, 3, 4, 6, 9, 13, 39, 40, 41, 47, 83}) ExpectSame(13, h, 13, h, EveryBlockSize());
}

TEST(MosaicPaths, EveryRunnerStep) {
  std::vector<float> xs;
  for (int32_t p = 0; p <= 256; ++p) xs.push_back(float(p) / 256.0f);
  ExpectSame(61, 47, 61, 47, xs);
}

TEST(MosaicPaths, TargetsLargerAndSmallerThanTheSource) {
  const std::vector<float> xs = {0.0f, 0.3f, 0.5f, 0.77f, 1.0f};
  struct Case {
    int32_t tw, th, sw, sh;
  };
  const Case cases[] = {{203, 117, 250, 90}, {150, 80, 97, 133}, {33, 5, 700, 4}, {700, 4, 33, 5},
                        {1281, 3, 1281, 3},  {1, 9, 40, 9},      {40, 9, 1, 9}};
  for (const Case& c : cases) ExpectSame(c.tw, c.th, c.sw, c.sh, xs);
}

TEST(MosaicPaths, WhiteBlocksAtTheLargestSums) {
  // 40 rows of 255 in a column sum and 40 x 40 of them in a block: the top of both ranges.
  const Pic white(1283, 83, 0, 0xFF), start(1283, 83, 7);
  ExpectSameFrom(white, start, {1.0f, 0.999f, 0.5f, 0.0f});
}

TEST(MosaicPaths, TheScreen) {
  ExpectSame(1280, 720, 1280, 720, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f});
}

}  // namespace
