#include "archive/huffman.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/archive/huffman_streams.h"
#include "tools/writers/huffman_encode.h"

namespace {

std::vector<uint8_t> decode(const std::vector<uint8_t>& in, size_t cap, int64_t* n) {
  std::vector<uint8_t> out(cap);
  *n = HuffmanDecode(in.data(), in.size(), out.data(), out.size());
  out.resize(*n > 0 ? size_t(*n) : 0);
  return out;
}

}  // namespace

TEST(Huffman, SingleLeafRepeatsItsValue) {
  Bits b;
  b.bit(0);
  b.byte(0x41);
  for (int i = 0; i < 40; ++i) b.bit(i & 1);  // whatever follows the tree is not read
  int64_t n;
  auto out = decode(container(5, b.out), 5, &n);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(out, std::vector<uint8_t>(5, 0x41));
}

TEST(Huffman, EmptyContainerDecodesToNothing) {
  int64_t n;
  decode(container(0, {}), 0, &n);  // nothing after the length: no tree is read
  EXPECT_EQ(n, 0);
  uint8_t sink = 0;
  std::vector<uint8_t> c = container(0, {});
  EXPECT_EQ(HuffmanDecode(c.data(), c.size(), &sink, 1), 0);
}

TEST(Huffman, LeafValuesStraddleBytes) {
  Bits b;
  b.bit(1);
  b.bit(0);
  b.byte(0xA5);
  b.bit(0);
  b.byte(0x3C);
  for (int v : {1, 0, 0, 1, 1}) b.bit(v);
  int64_t n;
  auto out = decode(container(5, b.out), 5, &n);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x3C, 0xA5, 0xA5, 0x3C, 0x3C}));
}

TEST(Huffman, The256thInnerNodeBecomesALeafOfZero) {
  // Inner node k has the leaf k + 1 as its 0-branch and the next inner node as its 1-branch;
  // the 1-branch of the 255th is a further inner bit, which becomes a leaf of value 0.
  Bits b;
  for (int k = 0; k < 255; ++k) {
    b.bit(1);
    b.bit(0);
    b.byte(uint8_t(k + 1));
  }
  b.bit(1);
  b.bit(0);  // the code of leaf 1
  for (int i = 0; i < 255; ++i) b.bit(1);  // the code of the leaf of zero
  for (int i = 0; i < 254; ++i) b.bit(1);
  b.bit(0);  // the code of leaf 255
  int64_t n;
  auto out = decode(container(3, b.out), 3, &n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 0, 255}));
}

TEST(Huffman, RoundTripsThroughOurEncoder) {
  std::mt19937 rng(12345);
  struct Case {
    const char* what;
    size_t size;
    int symbols;  // distinct values, 0 for a skewed distribution over all 256
  } cases[] = {{"empty", 0, 1},       {"one byte", 1, 1},      {"one symbol", 1000, 1},
               {"two symbols", 999, 2}, {"all bytes", 70000, 256}, {"skewed", 300000, 0},
               {"two bytes", 2, 2}};
  for (const auto& c : cases) {
    std::vector<uint8_t> data(c.size);
    std::geometric_distribution<int> skew(0.05);
    for (auto& v : data) v = uint8_t(c.symbols ? 7 + int(rng() % unsigned(c.symbols)) : std::min(skew(rng), 255));
    auto packed = HuffmanEncode(data);
    int64_t n;
    auto out = decode(packed, data.size(), &n);
    EXPECT_EQ(n, int64_t(data.size())) << c.what;
    EXPECT_EQ(out, data) << c.what;
  }
}

TEST(Huffman, DamagedContainersFailWithoutOverrun) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i * i) % 61);
  auto good = HuffmanEncode(data);
  struct Case {
    const char* what;
    std::vector<uint8_t> in;
    size_t cap;
  } cases[] = {
      {"shorter than the length", {1, 0, 0}, 16},
      {"no tree", container(4, {}), 16},
      {"tree cut in a leaf", container(4, {0x00}), 16},
      {"codes past the input", std::vector<uint8_t>(good.begin(), good.begin() + ptrdiff_t(good.size() / 2)), 5000},
      {"length above the capacity", good, 4999},
      {"length near 4 GiB", container(0xFFFFFFFFu, {0x00, 0x80}), 5000},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out(c.cap);
    EXPECT_EQ(HuffmanDecode(c.in.data(), c.in.size(), out.data(), out.size()), -1) << c.what;
  }
  // Every cut of a valid container either fails or, cut after its last code, still decodes.
  std::vector<uint8_t> out(data.size());
  for (size_t len = 0; len < good.size(); ++len)
    EXPECT_EQ(HuffmanDecode(good.data(), len, out.data(), out.size()), -1) << len;
}

TEST(Huffman, RandomStreamsNeverOverrun) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> in(4 + rng() % 64);
    for (auto& v : in) v = uint8_t(rng());
    in[0] = uint8_t(rng() % 200);
    in[1] = in[2] = in[3] = 0;
    std::vector<uint8_t> out(in[0]);
    int64_t n = HuffmanDecode(in.data(), in.size(), out.data(), out.size());
    EXPECT_TRUE(n == -1 || n == in[0]);
  }
}
