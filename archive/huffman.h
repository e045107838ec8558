// The packed container of the .cmp graphics, the .scr scripts and packed save data: a 32-bit
// decoded length, then a pre-order Huffman tree and the codes, read most significant bit first.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes a whole container into out. Returns N (0 for an empty container), or -1 when the
// stream is malformed or truncated or N exceeds out_cap; never reads past in_len or writes past
// out_cap. On -1, out holds the bytes of the codes that were whole, each in its place, and
// nothing after them is touched.
int64_t HuffmanDecode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap);
// The decoded length a container states, or -1 when it is shorter than its length field.
int64_t HuffmanDecodedSize(const uint8_t* in, size_t in_len);

// HuffmanDecode with the stream cut into `lanes` stretches (0: as many as its length is worth, at
// most 4) decoded side by side, the cuts `align` bits apart from the first code (HuffmanDecode
// uses 840, a multiple of every code length up to 8). A stretch whose codes never meet the ones
// before it is decoded again after them, so the result never depends on either; tests use this
// to reach every path.
int64_t HuffmanDecodeLanes(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap, int lanes,
                           uint64_t align);
