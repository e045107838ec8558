// make_seeds DIR: small valid files of every format, made by our own writers, as the fuzzers'
// starting corpora (DIR/<target>/...).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

// Creates the parent directories first, so a new target needs only a new path.
void put(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Returns n BGRA pixels, each with alpha 0, 255 or 90, so that transparent, opaque and blended
// pixels all occur. Colour is zero wherever alpha is zero.
Bytes pixels(std::mt19937& rng, size_t n) {
  Bytes b(n * 4);
  for (size_t i = 0; i < n; ++i) {
    uint8_t a = uint8_t(std::array<int, 3>{0, 255, 90}[rng() % 3]);
    for (int c = 0; c < 3; ++c) b[i * 4 + size_t(c)] = a ? uint8_t(rng()) : 0;
    b[i * 4 + 3] = a;
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 1;
  }
  fs::path d = argv[1];
  // The fixed seed gives the same files on every run. All the data comes from this one generator
  // in sequence, so a draw added in the middle changes every seed made after it.
  std::mt19937 rng(1);
  Bytes pal(1024), idx(64), alpha(64);
  for (auto& v : pal) v = uint8_t(rng());
  // Alpha must be set before idx, which reads it: a transparent pixel gets index 0.
  for (size_t i = 0; i < 64; ++i) alpha[i] = uint8_t(std::array<int, 3>{0, 255, 40}[rng() % 3]), idx[i] = alpha[i] ? uint8_t(rng()) : 0;
  std::vector<AbmFrame> frames = {{0, 0, 8, 8, 0, pixels(rng, 64)}, {0, 0, 8, 8, 0, pixels(rng, 64)}};
  // The pixel count has to match each frame's own size: 8 x 8 is 64, 2 x 2 is 4 and 3 x 3 is 9.
  // The last two frames share one rectangle and are played together by the third sequence below.
  std::vector<AbmFrame> groups = {{0, 0, 8, 8, 0, pixels(rng, 64)}, {1, 1, 2, 2, 1, pixels(rng, 4)},
                                  {4, 4, 3, 3, 2, pixels(rng, 9)}, {4, 4, 3, 3, 2, pixels(rng, 9)}};
  put(d / "abm/k32", WriteAbm32(8, 8, pixels(rng, 64)));
  put(d / "abm/k24", WriteAbm24(8, 8, pixels(rng, 64), true));
  // Three pixels make a 9-byte row, not a multiple of four as in the 8-wide pictures.
  put(d / "abm/k24td", WriteAbm24(3, 8, pixels(rng, 24), false));
  put(d / "abm/k8", WriteAbm8(8, 8, pal, idx, true));
  put(d / "abm/km8", WriteAbmM8(8, 8, pal, idx, alpha));
  put(d / "abm/k1", WriteAbmFrames(1, 8, 8, 1, frames, {{0, 0, {0, 1}}}));
  put(d / "abm/k3", WriteAbmFrames(3, 8, 8, 1, frames, {}));
  put(d / "abm/k2", WriteAbmFrames(2, 8, 8, 3, groups, {{0, 0, {0}}, {0, 0, {1}}, {0, 2, {2, 3}}}));
  // BMP rows are padded to four bytes, so a width of 5 exercises the padding: 15 bytes become 16
  // here, and 5 become 8 in the 8-bit file.
  put(d / "bmp/b24", WriteBmp24(5, 4, pixels(rng, 20), true));
  put(d / "bmp/b8", WriteBmp8(5, 4, pal, Bytes(idx.begin(), idx.begin() + 20), false));
  put(d / "msk/m", WriteMsk(8, 8, idx));
  Bytes text(400);
  for (auto& v : text) v = uint8_t('a' + rng() % 20);
  put(d / "huffman/text", HuffmanEncode(text));
  // Edge cases of the code tree: a single distinct byte value, then no data at all.
  put(d / "huffman/one", HuffmanEncode(Bytes(30, 7)));
  put(d / "huffman/empty", HuffmanEncode(Bytes()));
  put(d / "huffman/image", HuffmanEncode(WriteAbm32(8, 8, pixels(rng, 64))));
  Bytes vkp;
  std::string why;
  // The names differ in case, and the last member is itself a packed container.
  WriteVkp({{"bg01.abm", Bytes(10, 1)}, {"BG02.ABM", Bytes(3, 2)}, {"ev01.cmp", HuffmanEncode(text)}}, &vkp, &why);
  put(d / "arc_index/three", vkp);
  WriteVkp({}, &vkp, &why);
  put(d / "arc_index/empty", vkp);
  return 0;
}
