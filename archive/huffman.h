// The packed container of the .cmp graphics, the .scr scripts and packed save data: a 32-bit
// decoded length, then a pre-order Huffman tree and the codes, read most significant bit first.
#pragma once
#include <cstddef>
#include <cstdint>

// Decodes a whole container into out. Returns N (0 for an empty container), or -1 when the
// stream is malformed or truncated or N exceeds out_cap; never reads past in_len or writes past
// out_cap.
int64_t HuffmanDecode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap);
// The decoded length a container states, or -1 when it is shorter than its length field.
int64_t HuffmanDecodedSize(const uint8_t* in, size_t in_len);
