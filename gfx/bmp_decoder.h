// Plain .bmp files as the screens read them: 8 bits through the file's palette, anything else
// as 24 bits; rows padded to 4 bytes, a positive height stored bottom-up. The palette follows the
// info header, whatever its length (the 40 bytes of the game's own files, or the 108 and 124 of
// the newer headers image editors write), and the rows start where the file header says.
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
  uint32_t palette_at = 0;  // the end of the info header
};

// The smallest info header whose fields are where the readers take them.
constexpr uint32_t kBmpInfoHeader = 40;
// Where a bitmap's palette starts: after the file header and the info header's own length.
// False with a reason when that length is shorter than the fields read, or runs past the file.
bool BmpPaletteOffset(const uint8_t* data, size_t len, uint32_t* palette_at, std::string* why);

// Reads and checks the header and that every row lies inside the file.
bool ReadBmpShell(const uint8_t* data, size_t len, BmpShell* shell, std::string* why);
// Converts the pixels into the destination's top-left corner, cut to its size; the destination's
// alpha bytes keep their values. False with a reason for a malformed file (nothing written).
bool DecodeBmpToBuffer(const uint8_t* data, size_t len, CBuffer* dest, std::string* why = nullptr);
// 1, or 0 when the file is missing (or malformed).
int LoadBmpToBuffer(const std::string& name, CBuffer* dest);
