// The fast decoder against the plain one: the same return value and the same bytes in the whole
// output buffer (and none past its capacity), on streams our encoder makes, on trees it never
// makes, cut short, with wrong lengths, and on random bytes. Each input is decoded with the
// stretches chosen as the engine chooses them and with forced cuts, in step and out of step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "archive/huffman.h"
#include "tests/archive/huffman_ref.h"
#include "tests/archive/huffman_streams.h"
#include "tools/writers/huffman_encode.h"

namespace {

using Data = std::vector<uint8_t>;

struct Way {
  const char* name;
  int lanes;  // 0: HuffmanDecode itself
  uint64_t align;
};
constexpr Way kWays[] = {{"as the engine decodes", 0, 0},  {"one lane", 1, 840},        {"two lanes", 2, 840},
                         {"four lanes", 4, 840},            {"four lanes cut anywhere", 4, 1},
                         {"three lanes cut every 13 bits", 3, 13}};

constexpr size_t kGuard = 16;
constexpr uint8_t kFill = 0xA5;

::testing::AssertionResult SameAsReference(const Data& in, size_t cap) {
  Data want(cap + kGuard, kFill);
  const int64_t r = ref::HuffmanDecode(in.data(), in.size(), want.data(), cap);
  for (const Way& w : kWays) {
    Data got(cap + kGuard, kFill);
    const int64_t g = w.lanes == 0 ? HuffmanDecode(in.data(), in.size(), got.data(), cap)
                                   : HuffmanDecodeLanes(in.data(), in.size(), got.data(), cap, w.lanes, w.align);
    if (g != r) return ::testing::AssertionFailure() << w.name << ": returned " << g << ", the reference " << r;
    const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
    if (diff.first != got.end())
      return ::testing::AssertionFailure() << w.name << ": byte " << (diff.first - got.begin()) << " is "
                                           << int(*diff.first) << ", the reference's " << int(*diff.second)
                                           << " (returned " << r << ", capacity " << cap << ")";
  }
  return ::testing::AssertionSuccess();
}

Data image_walk(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Data b(n);
  uint8_t v = 0;
  for (auto& x : b) {
    if (rng() % 4 == 0) v = uint8_t(v + int(rng() % 9) - 4);
    x = v;
  }
  return b;
}

Data photo(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Data b(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = double(i % 1920), y = double(i / 1920);
    b[i] = uint8_t(std::clamp(128 + 60 * std::sin(x / 90) * std::cos(y / 7) + int(rng() % 17) - 8, 0.0, 255.0));
  }
  return b;
}

Data uniform(size_t n, unsigned seed, unsigned values) {
  std::mt19937 rng(seed);
  Data b(n);
  for (auto& x : b) x = uint8_t(rng() % values);
  return b;
}

// Geometric: codes from 1 bit to well past the 11-bit look-up.
Data skewed(size_t n, unsigned seed, double p) {
  std::mt19937 rng(seed);
  std::geometric_distribution<int> g(p);
  Data b(n);
  for (auto& x : b) x = uint8_t(std::min(g(rng), 255));
  return b;
}

Data text(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"の", "です", "ました", "\r\n", "^bgon", "(bg01)", " ", "「", "」", "ahi"};
  Data b;
  while (b.size() < n) {
    const char* w = words[rng() % 10];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  b.resize(n);
  return b;
}

// A chain: inner node k has the leaf k + 1 on its 0-branch and node k + 1 on its 1-branch; the
// 1-branch of the last is a leaf of 0 (written as one, or, after 255 inner nodes, the leaf a
// further inner bit becomes).
struct Chain {
  int inner;
  Bits bits;
  explicit Chain(int inner_nodes, bool forced_zero) : inner(inner_nodes) {
    for (int k = 0; k < inner; ++k) {
      bits.bit(1);
      bits.bit(0);
      bits.byte(uint8_t(k + 1));
    }
    if (forced_zero) {
      bits.bit(1);
    } else {
      bits.bit(0);
      bits.byte(0);
    }
  }
  // Leaf d (1..inner): d - 1 ones and a zero; d = inner + 1, the last leaf: `inner` ones.
  void code(int d) {
    for (int i = 1; i < d; ++i) bits.bit(1);
    bits.bit(d <= inner ? 0 : 1);
  }
};

Data chain_stream(int inner, bool forced_zero, size_t count, unsigned seed, const std::function<int(std::mt19937&)>& depth) {
  Chain c(inner, forced_zero);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < count; ++i) c.code(depth(rng));
  return container(uint32_t(count), c.bits.out);
}

}  // namespace

TEST(HuffmanFast, EncodedDataDecodesAsTheReferenceDoes) {
  struct Case {
    const char* what;
    Data data;
  } cases[] = {
      {"a small picture", image_walk(300, 1)},
      {"a picture walk, two lanes' worth", image_walk(40000, 2)},
      {"a picture walk, four lanes' worth", image_walk(120000, 3)},
      {"photo-like noise", photo(100000, 4)},
      {"every byte equally often", uniform(80000, 5, 256)},
      {"sixteen values equally often", uniform(150000, 6, 16)},
      {"two values", uniform(150000, 7, 2)},
      {"long codes", skewed(100000, 8, 0.05)},
      {"a dominant zero", skewed(300000, 9, 0.9)},
      {"script text", text(100000, 10)},
  };
  for (const auto& c : cases) {
    const Data packed = HuffmanEncode(c.data);
    EXPECT_TRUE(SameAsReference(packed, c.data.size())) << c.what;
    EXPECT_TRUE(SameAsReference(packed, c.data.size() + 100)) << c.what << ", room to spare";
  }
}

TEST(HuffmanFast, CraftedTreesDecodeAsTheReferenceDoes) {
  struct Case {
    const char* what;
    Data in;
  } cases[] = {
      // Every leaf of a 255-deep chain equally often: codes average 128 bits.
      {"codes up to 255 bits", chain_stream(255, false, 4000, 11, [](std::mt19937& r) { return 1 + int(r() % 256); })},
      {"the leaf of 0 past the 255th inner node",
       chain_stream(255, true, 3000, 12, [](std::mt19937& r) { return r() % 4 ? 256 : 1 + int(r() % 255); })},
      // Codes around the 11-bit look-up: 10, 11, 12 and 13 bits.
      {"codes at the look-up's edge", chain_stream(20, false, 60000, 13, [](std::mt19937& r) { return 10 + int(r() % 4); })},
      {"one-bit and two-bit codes", chain_stream(2, false, 400000, 14, [](std::mt19937& r) { return 1 + int(r() % 3); })},
      {"a single leaf", container(5000, {0x20, 0x80})},
      {"a single leaf, no more input", container(70000, {0x20, 0x80})},
  };
  for (const auto& c : cases) {
    const size_t n = c.in[0] | c.in[1] << 8 | c.in[2] << 16 | size_t(c.in[3]) << 24;
    EXPECT_TRUE(SameAsReference(c.in, n)) << c.what;
  }
}

TEST(HuffmanFast, CutAndMislabelledContainersFailAsTheReferenceDoes) {
  const Data data = photo(40000, 21);
  const Data good = HuffmanEncode(data);
  // Cuts near the end, where the exact steps take over, and around the lanes' starts.
  std::vector<size_t> cuts;
  for (size_t back = 0; back < 200; back += back < 48 ? 1 : 9) cuts.push_back(good.size() - back);
  for (int q = 1; q < 4; ++q)
    for (size_t at = good.size() * q / 4 - 24; at < good.size() * q / 4 + 24; at += 4) cuts.push_back(at);
  for (size_t len : {size_t(0), size_t(3), size_t(4), size_t(5), size_t(60)}) cuts.push_back(len);
  for (size_t len : cuts) {
    const Data cut(good.begin(), good.begin() + ptrdiff_t(len));
    EXPECT_TRUE(SameAsReference(cut, data.size())) << "cut to " << len;
  }
  // Codes of 10 to 13 bits cut at every byte of the last 64: the input ends inside codes longer
  // and shorter than the bits left and the look-up's window.
  const Data edge = chain_stream(20, false, 3000, 22, [](std::mt19937& r) { return 10 + int(r() % 4); });
  for (size_t back = 0; back < 64; ++back) {
    const Data cut(edge.begin(), edge.end() - ptrdiff_t(back));
    EXPECT_TRUE(SameAsReference(cut, 3000)) << "edge codes cut " << back << " bytes short";
  }
  // Codes of 7 to 9 bits, then four of 254 bits cut short: the spare bytes after the last ones the
  // fast loop wrote must all be written over before the input ends.
  int i = 0;
  const Data deep = chain_stream(255, false, 3000, 23, [&i](std::mt19937& r) { return ++i <= 2996 ? 7 + int(r() % 3) : 255; });
  for (size_t back = 0; back < 140; ++back) {
    const Data cut(deep.begin(), deep.end() - ptrdiff_t(back));
    EXPECT_TRUE(SameAsReference(cut, 3000)) << "deep codes cut " << back << " bytes short";
  }
  // Lengths that disagree with the codes: more than there are, fewer (the rest ignored), and a
  // capacity one short.
  const int64_t size = int64_t(data.size());
  for (int64_t delta : {int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(5), int64_t(1000), int64_t(-1), int64_t(-3),
                        -size / 2, 1 - size}) {
    Data in = good;
    const uint32_t n = uint32_t(size + delta);
    for (int i = 0; i < 4; ++i) in[size_t(i)] = uint8_t(n >> (8 * i));
    EXPECT_TRUE(SameAsReference(in, n)) << "length off by " << delta;
  }
  EXPECT_TRUE(SameAsReference(good, data.size() - 1)) << "capacity one short";
}

TEST(HuffmanFast, RandomBytesDecodeAsTheReferenceDoes) {
  std::mt19937 rng(31);
  for (int round = 0; round < 3000; ++round) {
    Data in(4 + rng() % 300);
    for (auto& v : in) v = uint8_t(rng());
    const uint32_t n = rng() % 3000;
    for (int i = 0; i < 4; ++i) in[size_t(i)] = uint8_t(n >> (8 * i));
    ASSERT_TRUE(SameAsReference(in, n + rng() % 3)) << "round " << round;
  }
  // Long random streams decode to whatever their bits say, across every lane's start.
  for (int round = 0; round < 12; ++round) {
    Data in(20000 + rng() % 60000);
    for (auto& v : in) v = uint8_t(rng());
    const uint32_t n = uint32_t(in.size() * (round % 3 == 0 ? 2 : 1) + rng() % 50000);
    for (int i = 0; i < 4; ++i) in[size_t(i)] = uint8_t(n >> (8 * i));
    ASSERT_TRUE(SameAsReference(in, n)) << "long round " << round;
  }
}
