// Reads back the frame dumps qor-headless writes: RGB PNGs whose zlib stream is made of stored
// blocks with filter 0 on every row (what our own writer produces; nothing else is accepted).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Turns a PNG's bytes into pixels: ReadDump joins the IDAT chunks, unwraps the stored blocks into
// raw rows, then drops each row's filter byte. An early return leaves ok false, perhaps with width
// and height already set. Callers therefore test ok before at(), which checks no bounds.
struct DumpImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool ok = false;
  const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline uint32_t be32(const std::string& d, size_t p) {
  return (uint32_t(uint8_t(d[p])) << 24) | (uint32_t(uint8_t(d[p + 1])) << 16) | (uint32_t(uint8_t(d[p + 2])) << 8) |
         uint8_t(d[p + 3]);
}

inline DumpImage ReadDump(const std::string& png) {
  DumpImage img;
  std::string z;
  // Chunks start after the 8-byte signature; 12 counts the length, type and CRC around the n data
  // bytes.
  for (size_t pos = 8; pos + 12 <= png.size();) {
    const uint32_t n = be32(png, pos);
    const std::string type = png.substr(pos + 4, 4);
    if (pos + 12 + n > png.size()) return img;
    if (type == "IHDR") {
      img.width = int(be32(png, pos + 8));
      img.height = int(be32(png, pos + 12));
    } else if (type == "IDAT") {
      z += png.substr(pos + 8, n);
    }
    pos += 12 + n;
  }
  std::string raw;
  // Starts past the two-byte zlib header; 5 is a stored block's flag byte, length and complemented
  // length.
  for (size_t p = 2; p + 5 <= z.size();) {
    const bool last = (uint8_t(z[p]) & 1) != 0;
    if ((uint8_t(z[p]) & 6) != 0) return img;  // only stored blocks
    // Low byte first, unlike be32: 0x10 0x27 gives 10000.
    const size_t len = uint8_t(z[p + 1]) | (size_t(uint8_t(z[p + 2])) << 8);
    if (p + 5 + len > z.size()) return img;
    raw += z.substr(p + 5, len);
    p += 5 + len;
    if (last) break;
  }
  // The filter byte adds one: 1280 pixels take 3841 bytes.
  const size_t stride = size_t(img.width) * 3 + 1;
  if (img.width <= 0 || img.height <= 0 || raw.size() < stride * size_t(img.height)) return img;
  img.rgb.resize(size_t(img.width) * img.height * 3);
  for (int y = 0; y < img.height; ++y) {
    if (raw[size_t(y) * stride] != 0) return img;
    std::copy_n(raw.begin() + std::ptrdiff_t(size_t(y) * stride + 1), size_t(img.width) * 3,
                img.rgb.begin() + std::ptrdiff_t(size_t(y) * img.width * 3));
  }
  img.ok = true;
  return img;
}
