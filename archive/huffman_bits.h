// The bit reader of the packed container: each byte read from its most significant bit down.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// A reading position in the stream and where its next decoded byte goes. `acc` holds `nbits`
// unread bits at its top; below them are zeros or the first bits of *p (the byte after the last
// counted one) in their places, so a refill may OR the same bits in again.
struct HuffLane {
  const uint8_t* p;
  uint64_t acc;
  unsigned nbits;
  uint8_t* o;
};

// The lane that starts at bit `bit` of `in` (bit 0 is the top bit of in[0]). When the bit is not
// the first of its byte, that byte must lie inside the input.
inline HuffLane huff_lane_at(const uint8_t* in, uint64_t bit, uint8_t* o) {
  HuffLane l{in + bit / 8, 0, 0, o};
  if (const unsigned skip = unsigned(bit % 8)) {
    l.acc = uint64_t(*l.p++) << (56 + skip);
    l.nbits = 8 - skip;
  }
  return l;
}

inline uint64_t huff_position(const HuffLane& l, const uint8_t* in) { return 8 * uint64_t(l.p - in) - l.nbits; }

// Whole bytes while they fit and the input lasts; never reads at or past `end`.
inline void huff_refill_exact(HuffLane& l, const uint8_t* end) {
  while (l.nbits <= 48 && l.p < end) {
    l.acc |= uint64_t(*l.p++) << (56 - l.nbits);
    l.nbits += 8;
  }
}

// One bit, or -1 when the input has run out.
inline int huff_bit(HuffLane& l, const uint8_t* end) {
  if (l.nbits == 0) {
    huff_refill_exact(l, end);
    if (l.nbits == 0) return -1;
  }
  const int b = static_cast<int>(l.acc >> 63);
  l.acc <<= 1;
  --l.nbits;
  return b;
}

// Eight bytes at once, leaving 56 to 63 bits: the caller makes sure p + 8 <= end. Only whole bytes
// are counted, so the position stays a byte boundary plus what `nbits` says.
inline void huff_refill_fast(HuffLane& l) {
  uint64_t w;
  std::memcpy(&w, l.p, 8);
  if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
  l.acc |= w >> l.nbits;
  l.p += (63 - l.nbits) >> 3;
  l.nbits |= 56;
}
