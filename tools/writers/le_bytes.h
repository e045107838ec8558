// Little-endian words and four-letter ids appended to a file being written.
#pragma once
#include <cstdint>
#include <string>

#include "tools/writers/image_writers.h"

inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// The id's first four letters, padded with blanks.
inline void put_id(Bytes& b, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) b.push_back(uint8_t(i < id.size() ? id[i] : ' '));
}
