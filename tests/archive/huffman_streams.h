// Containers written bit by bit, for trees and codes our encoder would never make.
#pragma once
#include <cstdint>
#include <vector>

// Bits written most significant first, as the container stores them.
struct Bits {
  std::vector<uint8_t> out;
  int n = 0;
  void bit(int b) {
    if (n % 8 == 0) out.push_back(0);
    if (b) out.back() |= uint8_t(0x80 >> (n % 8));
    ++n;
  }
  void byte(uint8_t v) {
    for (int i = 7; i >= 0; --i) bit((v >> i) & 1);
  }
};

// The decoded length n, then the stream.
inline std::vector<uint8_t> container(uint32_t n, const std::vector<uint8_t>& stream) {
  // Room for both at once: growing a 4-byte vector here draws a wrong bounds warning from GCC 12.
  std::vector<uint8_t> b;
  b.reserve(4 + stream.size());
  for (int shift : {0, 8, 16, 24}) b.push_back(uint8_t(n >> shift));
  b.insert(b.end(), stream.begin(), stream.end());
  return b;
}
