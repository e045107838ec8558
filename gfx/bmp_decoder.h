// Plain .bmp files as the screens read them: 8 bits through the file's palette, anything else
// as 24 bits from offset 54; rows padded to 4 bytes, a positive height stored bottom-up.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CBuffer;

struct BmpShell {
  int32_t width = 0;
  int32_t height = 0;  // signed as stored
  int32_t bits = 0;
  uint32_t off_bits = 0;
};

// Reads and checks the header and that every row lies inside the file.
bool ReadBmpShell(const uint8_t* data, size_t len, BmpShell* shell, std::string* why);
// Converts the pixels into the destination's top-left corner, cut to its size; the destination's
// alpha bytes keep their values. False with a reason for a malformed file (nothing written).
bool DecodeBmpToBuffer(const uint8_t* data, size_t len, CBuffer* dest, std::string* why = nullptr);
// 1, or 0 when the file is missing (or malformed).
int LoadBmpToBuffer(const std::string& name, CBuffer* dest);
