// A small PNG writer for frame dumps and the image tools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Encodes B,G,R,A rows as an RGB PNG (alpha dropped) or an RGBA PNG (alpha kept).
std::vector<uint8_t> encode_png(const uint8_t* bgra, int width, int height, int pitch, bool keep_alpha);
bool write_png(const std::string& path, const uint8_t* bgra, int width, int height, int pitch,
               bool keep_alpha);

}  // namespace plat
