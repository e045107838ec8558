/*
 * Counts how often each byte occurs, joins the two lightest nodes until one root is left, then
 * writes the tree and each input byte's path through it. Leaves enter the node vector first and
 * inner nodes follow; the queue and the tree refer to nodes by index, so the vector may grow while
 * they do. Tree and codes share one BitWriter, with no padding between them.
 */
#include "tools/writers/huffman_encode.h"

#include <algorithm>
#include <array>
#include <queue>

namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : m_out(out) {}
  void Bit(int b) {
    m_cur = static_cast<uint8_t>((m_cur << 1) | (b & 1));
    if (++m_n == 8) Flush();
  }
  void Byte(uint8_t v) {
    for (int i = 7; i >= 0; --i) Bit((v >> i) & 1);
  }
  void Pad() {
    while (m_n != 0) Bit(0);
  }

 private:
  void Flush() {
    m_out.push_back(m_cur);
    m_cur = 0;
    m_n = 0;
  }
  std::vector<uint8_t>& m_out;
  uint8_t m_cur = 0;
  int m_n = 0;
};

struct Node {
  int child[2] = {-1, -1};
  int value = -1;
};

void write_tree(const std::vector<Node>& nodes, int id, BitWriter& bw) {
  const Node& n = nodes[size_t(id)];
  // A value of 0 or more marks a leaf; inner nodes keep -1 and have both children set.
  if (n.value >= 0) {
    bw.Bit(0);
    bw.Byte(static_cast<uint8_t>(n.value));
    return;
  }
  bw.Bit(1);
  write_tree(nodes, n.child[0], bw);
  write_tree(nodes, n.child[1], bw);
}

void assign_codes(const std::vector<Node>& nodes, int id, std::vector<uint8_t>& path,
                  std::array<std::vector<uint8_t>, 256>& codes) {
  const Node& n = nodes[size_t(id)];
  if (n.value >= 0) {
    codes[size_t(n.value)] = path;
    return;
  }
  for (int b = 0; b < 2; ++b) {
    // path holds the branches taken from the root; the pop restores it for the sibling.
    path.push_back(static_cast<uint8_t>(b));
    assign_codes(nodes, n.child[b], path, codes);
    path.pop_back();
  }
}

}  // namespace

std::vector<uint8_t> HuffmanEncode(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  const uint32_t n = static_cast<uint32_t>(size);
  out = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  BitWriter bw(out);
  std::array<uint64_t, 256> freq{};
  for (size_t i = 0; i < size; ++i) ++freq[data[i]];
  std::vector<Node> nodes;
  using Item = std::pair<uint64_t, int>;  // weight, node; ties broken by node order
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
  for (int v = 0; v < 256; ++v) {
    if (!freq[size_t(v)]) continue;
    Node leaf;
    leaf.value = v;
    nodes.push_back(leaf);
    q.push({freq[size_t(v)], int(nodes.size()) - 1});
  }
  if (q.size() <= 1) {
    // A single leaf: the decoder repeats it N times and reads no codes.
    bw.Bit(0);
    bw.Byte(q.empty() ? 0 : static_cast<uint8_t>(nodes[0].value));
    bw.Pad();
    return out;
  }
  // With weights a 3, b 1, c 1, b and c join first with weight 2; that node becomes child 0 and a
  // child 1, so a is coded 1, b 00 and c 01.
  while (q.size() > 1) {
    Item a = q.top();
    q.pop();
    Item b = q.top();
    q.pop();
    Node inner;
    inner.child[0] = a.second;
    inner.child[1] = b.second;
    nodes.push_back(inner);
    q.push({a.first + b.first, int(nodes.size()) - 1});
  }
  const int root = q.top().second;
  write_tree(nodes, root, bw);
  std::array<std::vector<uint8_t>, 256> codes;
  std::vector<uint8_t> path;
  assign_codes(nodes, root, path, codes);
  for (size_t i = 0; i < size; ++i)
    for (uint8_t b : codes[data[i]]) bw.Bit(b);
  bw.Pad();
  return out;
}
