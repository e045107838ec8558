// The code tree of the packed container and the look-up tables its decoder walks instead of it.
#pragma once
#include <cstdint>

#include "archive/huffman_bits.h"

// Node numbers: 0..255 are leaves (the byte they stand for), 256..510 inner nodes in the order
// they were read.
constexpr int kHuffFirstInner = 256;
constexpr int kHuffLastInner = 510;

struct HuffTree {
  uint16_t child[2][kHuffLastInner + 1];
  int root = 0;
};

// Reads the pre-order tree at the lane's position: 1 an inner node and its 0- then its 1-branch,
// 0 a leaf and its 8-bit value; an inner bit after the 255th inner node is a leaf of 0. False when
// the input ends inside the tree.
bool ReadHuffTree(HuffLane& bits, const uint8_t* end, HuffTree& tree);

// Codes are looked up by the next kHuffTableBits bits of the stream.
constexpr int kHuffTableBits = 11;
constexpr int kHuffTableSize = 1 << kHuffTableBits;

struct HuffTable {
  // The first code of each window: value << 8 | its length (1..11); for a longer code, the inner
  // node the window leads to, (node - 256) << 8 | 0.
  uint16_t first[kHuffTableSize];
  // As many whole codes (up to three) as the window holds: bits 0-23 their values in order, bits
  // 24-29 the bits they take (0 when the first code is longer than the window), 30-31 how many.
  uint32_t run[kHuffTableSize];
  // The length of the shortest code; at most 8, since a tree holds at most 256 leaves.
  int shortest = 0;
};

// The tree's root must be an inner node.
void BuildHuffTable(const HuffTree& tree, HuffTable& table);
