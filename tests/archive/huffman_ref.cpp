// The packed container's decoder in its plain form, one look-up of eight bits and then the tree bit by
// bit, kept to check the fast one against.
#include "tests/archive/huffman_ref.h"

#include <cstring>

#include "archive/bytes.h"

namespace ref {
namespace {

constexpr int kFirstInner = 256;
constexpr int kLastInner = 510;

// Bits are taken from the most significant end of each byte; a byte is fetched only when needed.
class BitReader {
 public:
  BitReader(const uint8_t* p, const uint8_t* end) : m_p(p), m_end(end) {}

  void Refill() {
    while (m_nBits <= 56 && m_p < m_end) {
      m_acc |= uint64_t(*m_p++) << (56 - m_nBits);
      m_nBits += 8;
    }
  }
  // 0 or 1, or -1 when the input has run out.
  int Bit() {
    if (m_nBits == 0) {
      Refill();
      if (m_nBits == 0) return -1;
    }
    int b = static_cast<int>(m_acc >> 63);
    m_acc <<= 1;
    --m_nBits;
    return b;
  }
  int Bits() const { return m_nBits; }
  unsigned Peek8() const { return static_cast<unsigned>(m_acc >> 56); }
  void Drop(int n) {
    m_acc <<= n;
    m_nBits -= n;
  }

 private:
  const uint8_t* m_p;
  const uint8_t* m_end;
  uint64_t m_acc = 0;
  int m_nBits = 0;
};

struct Tree {
  uint16_t child[2][kLastInner + 1];
  int next = kFirstInner;
};

// Pre-order: 1 an inner node and its two subtrees, 0 a leaf and its 8-bit value. The depth is
// bounded by the 255 inner nodes.
int read_node(BitReader& br, Tree& t) {
  int bit = br.Bit();
  if (bit < 0) return -1;
  if (bit == 0) {
    int v = 0;
    for (int i = 0; i < 8; ++i) {
      int b = br.Bit();
      if (b < 0) return -1;
      v = (v << 1) | b;
    }
    return v;
  }
  if (t.next > kLastInner) return 0;  // no node numbers left: the inner bit becomes a leaf of 0
  int id = t.next++;
  int c0 = read_node(br, t);
  if (c0 < 0) return -1;
  int c1 = read_node(br, t);
  if (c1 < 0) return -1;
  t.child[0][id] = static_cast<uint16_t>(c0);
  t.child[1][id] = static_cast<uint16_t>(c1);
  return id;
}

// What the first eight code bits lead to from the root: a leaf after len bits, or an inner node.
struct Step {
  uint16_t node;
  uint8_t len;
};

}  // namespace

int64_t HuffmanDecode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap) {
  int64_t size = (!in || in_len < 4) ? -1 : int64_t(read_le32(in));
  if (size < 0 || uint64_t(size) > out_cap) return -1;
  const size_t n = static_cast<size_t>(size);
  if (n == 0) return 0;
  BitReader br(in + 4, in + in_len);
  Tree t;
  int root = read_node(br, t);
  if (root < 0) return -1;
  if (root < kFirstInner) {
    std::memset(out, root, n);
    return size;
  }
  Step table[256];
  for (unsigned p = 0; p < 256; ++p) {
    int node = root;
    uint8_t len = 0;
    while (len < 8 && node >= kFirstInner) node = t.child[(p >> (7 - len++)) & 1][node];
    table[p] = Step{static_cast<uint16_t>(node), len};
  }
  for (size_t i = 0; i < n; ++i) {
    int node = root;
    br.Refill();
    if (br.Bits() >= 8) {
      const Step s = table[br.Peek8()];
      br.Drop(s.len);
      node = s.node;
    }
    while (node >= kFirstInner) {
      int b = br.Bit();
      if (b < 0) return -1;
      node = t.child[b][node];
    }
    out[i] = static_cast<uint8_t>(node);
  }
  return size;
}

}  // namespace ref
