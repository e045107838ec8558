// Our own packer for the engine's Huffman container (the engine itself only decodes it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// N, then the pre-order tree and the codes, most significant bit first, the last byte padded
// with zero bits. One distinct byte is a single leaf with no codes; empty data a leaf of 0.
std::vector<uint8_t> HuffmanEncode(const uint8_t* data, size_t size);
inline std::vector<uint8_t> HuffmanEncode(const std::vector<uint8_t>& data) {
  return HuffmanEncode(data.data(), data.size());
}
