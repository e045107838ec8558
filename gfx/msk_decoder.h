// Rule masks: a 54-byte 8-bit bitmap header followed directly by one threshold byte per pixel.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MskImage {
  int32_t width = 0;
  int32_t height = 0;          // signed as stored
  std::vector<uint8_t> bytes;  // width x |height| thresholds as they stand in the file
};

// False with a reason when the header is malformed or the thresholds run past the file.
bool DecodeMsk(const uint8_t* data, size_t len, MskImage* out, std::string* why = nullptr);
