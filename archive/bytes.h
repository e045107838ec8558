// Little-endian field readers over bytes whose bounds the caller has checked.
#pragma once
#include <cstddef>
#include <cstdint>

inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t read_le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t read_le32s(const uint8_t* p) { return static_cast<int32_t>(read_le32(p)); }

// The largest file or decoded block the engine accepts (the size of the original's scratch blocks).
constexpr size_t kMaxDataSize = 0x0E100800;
