// HuffmanDecode throughput on text-like and image-like data: a random walk of bytes, a kind-24
// gradient, a painted background and a character sprite (kind 32), as .cmp members hold them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "archive/huffman.h"
#include "bench/sprite_picture.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/image_writers.h"

namespace {

std::vector<uint8_t> text_like(size_t n) {
  std::mt19937 rng(1);
  const char* words[] = {"の", "です", "ました", "\r\n", "^bgon", "(bg01)", " ", "「", "」", "ahi"};
  std::vector<uint8_t> b;
  while (b.size() < n) {
    const char* w = words[rng() % 10];
    b.insert(b.end(), w, w + strlen(w));
  }
  // The last word may run past n, so the text is cut to exactly n bytes, even in the middle of a
  // character.
  b.resize(n);
  return b;
}

std::vector<uint8_t> image_like(size_t n) {
  std::vector<uint8_t> b(n);
  std::mt19937 rng(2);
  uint8_t v = 0;
  for (auto& x : b) {
    // About one byte in four moves the value by -4 to +4, wrapping at 256; the others repeat the
    // byte before them. This gives runs and small steps with a skewed spread of values.
    if (rng() % 4 == 0) v = uint8_t(v + int(rng() % 9) - 4);
    x = v;
  }
  return b;
}

// Packs the data once, outside the loop, then decodes it again and again into one buffer of the
// unpacked size. The reported rate counts unpacked bytes, so inputs that pack differently can be
// compared.
void run(benchmark::State& state, const std::vector<uint8_t>& data) {
  auto packed = HuffmanEncode(data);
  std::vector<uint8_t> out(data.size());
  for (auto _ : state) {
    int64_t n = HuffmanDecode(packed.data(), packed.size(), out.data(), out.size());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void BM_HuffmanDecodeText(benchmark::State& state) { run(state, text_like(10 << 20)); }
void BM_HuffmanDecodeImage(benchmark::State& state) { run(state, image_like(10 << 20)); }
void BM_HuffmanDecodeAbm(benchmark::State& state) {
  std::vector<uint8_t> px(1280 * 720 * 4);
  // Byte 3 of each pixel is 255; the colours rise by one every five columns and differ by 30
  // between channels. At x = 1279 the channels are 255, 285 and 315, stored as 255, 29 and 59.
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 255 : uint8_t((i / 4) % 1280 / 5 + (i % 4) * 30);
  run(state, WriteAbm24(1280, 720, px, true));
}
void BM_HuffmanDecodePainting(benchmark::State& state) { run(state, WriteAbm24(1280, 720, painting(1280, 720), true)); }
void BM_HuffmanDecodeSprite(benchmark::State& state) { run(state, WriteAbm32(600, 900, sprite(600, 900, 0))); }

}  // namespace

BENCHMARK(BM_HuffmanDecodeText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeAbm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodePainting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HuffmanDecodeSprite)->Unit(benchmark::kMillisecond);
