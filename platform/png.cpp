/*
 * Builds a whole PNG in memory and can write it to a file. encode_png lays out the rows, wraps
 * them uncompressed in a zlib stream and passes that to chunk, which adds the length and the
 * checksum. write_png hands the finished bytes to stdio. The checksum table is shared by all calls
 * and filled on the first.
 */
#include "platform/png.h"

#include <cstdio>

namespace plat {
namespace {

uint32_t crc_table[256];
bool crc_ready = false;

// Returns the running value without the final inversion, which chunk applies.
uint32_t crc32(const uint8_t* p, size_t n, uint32_t c = 0xFFFFFFFFu) {
  if (!crc_ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t v = i;
      for (int k = 0; k < 8; ++k) v = (v & 1) ? 0xEDB88320u ^ (v >> 1) : v >> 1;
      crc_table[i] = v;
    }
    crc_ready = true;
  }
  for (size_t i = 0; i < n; ++i) c = crc_table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c;
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 24));
  v.push_back(uint8_t(x >> 16));
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because the checksum covers the type and the data but not
  // the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

std::vector<uint8_t> encode_png(const uint8_t* bgra, int width, int height, int pitch, bool keep_alpha) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(ihdr, static_cast<uint32_t>(width));
  put32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, uint8_t(keep_alpha ? 6 : 2), 0, 0, 0});
  chunk(out, "IHDR", ihdr);

  const int bpp = keep_alpha ? 4 : 3;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * bpp));
  for (int y = 0; y < height; ++y) {
    // Each row begins with its filter type; 0 means the bytes follow unchanged.
    raw.push_back(0);
    const uint8_t* row = bgra + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < width; ++x) {
      raw.push_back(row[x * 4 + 2]);
      raw.push_back(row[x * 4 + 1]);
      raw.push_back(row[x * 4 + 0]);
      if (keep_alpha) raw.push_back(row[x * 4 + 3]);
    }
  }
  // zlib stream of stored blocks: dumps are for comparing, not for keeping small.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // Runs at least once, so that even an empty picture gets the final block a zlib stream needs.
  do {
    // A stored block has a 16-bit length: 70000 bytes become blocks of 65535 and 4465.
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes. For the bytes 1, 2: a goes 1, 2, 4 and b goes 0, 2, 6,
  // giving 0x00060004.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

bool write_png(const std::string& path, const uint8_t* bgra, int width, int height, int pitch,
               bool keep_alpha) {
  std::vector<uint8_t> data = encode_png(bgra, width, height, pitch, keep_alpha);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose comes first in the expression so that the file is closed even after a short write; a
  // failed last flush also counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

}  // namespace plat
