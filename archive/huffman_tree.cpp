#include "archive/huffman_tree.h"

namespace {

// The node read at the lane's position, or -1 when the input runs out. The depth is bounded by
// the 255 inner nodes.
int read_node(HuffLane& bits, const uint8_t* end, HuffTree& t, int& next) {
  const int bit = huff_bit(bits, end);
  if (bit < 0) return -1;
  if (bit == 0) {
    int v = 0;
    for (int i = 0; i < 8; ++i) {
      const int b = huff_bit(bits, end);
      if (b < 0) return -1;
      v = (v << 1) | b;
    }
    return v;
  }
  if (next > kHuffLastInner) return 0;  // no node numbers left: the inner bit becomes a leaf of 0
  const int id = next++;
  const int c0 = read_node(bits, end, t, next);
  if (c0 < 0) return -1;
  const int c1 = read_node(bits, end, t, next);
  if (c1 < 0) return -1;
  t.child[0][id] = static_cast<uint16_t>(c0);
  t.child[1][id] = static_cast<uint16_t>(c1);
  return id;
}

// Every window that starts with `code` (depth bits) gets what the subtree at `node` decodes.
void fill_first(const HuffTree& t, int node, uint32_t code, int depth, HuffTable& tab) {
  if (node < kHuffFirstInner) {
    const uint32_t lo = code << (kHuffTableBits - depth), hi = (code + 1) << (kHuffTableBits - depth);
    for (uint32_t w = lo; w < hi; ++w) tab.first[w] = static_cast<uint16_t>(node << 8 | depth);
    if (tab.shortest == 0 || depth < tab.shortest) tab.shortest = depth;
    return;
  }
  if (depth == kHuffTableBits) {
    tab.first[code] = static_cast<uint16_t>((node - kHuffFirstInner) << 8);
    return;
  }
  fill_first(t, t.child[0][node], code << 1, depth + 1, tab);
  fill_first(t, t.child[1][node], code << 1 | 1, depth + 1, tab);
}

}  // namespace

bool ReadHuffTree(HuffLane& bits, const uint8_t* end, HuffTree& tree) {
  int next = kHuffFirstInner;
  tree.root = read_node(bits, end, tree, next);
  return tree.root >= 0;
}

void BuildHuffTable(const HuffTree& tree, HuffTable& tab) {
  constexpr uint32_t mask = kHuffTableSize - 1;
  tab.shortest = 0;
  fill_first(tree, tree.root, 0, 0, tab);
  for (uint32_t w = 0; w <= mask; ++w) {
    uint32_t used = tab.first[w] & 0xFF;
    if (used == 0) {
      tab.run[w] = 0;
      continue;
    }
    uint32_t values = tab.first[w] >> 8, count = 1;
    // The window shifted past the codes taken so far (zeros come in below): the next code is whole
    // only when it ends inside the window.
    while (count < 3) {
      const uint16_t f = tab.first[(w << used) & mask];
      const uint32_t len = f & 0xFF;
      if (len == 0 || used + len > kHuffTableBits) break;
      values |= uint32_t(f >> 8) << (8 * count);
      used += len;
      ++count;
    }
    tab.run[w] = values | used << 24 | count << 30;
  }
}
