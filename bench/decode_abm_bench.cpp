// Decoding a 1280x720 kind-32 .abm and a 10-frame kind-1 set with the cell image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "gfx/abm_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"
#include "tools/writers/image_writers.h"

namespace {

// A sprite-like picture: an opaque body, a soft edge and transparent surroundings.
Bytes sprite(int32_t w, int32_t h, int shift) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[(size_t(y) * size_t(w) + size_t(x)) * 4];
      double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0), d = std::sqrt(dx * dx + dy * dy);
      uint8_t a = d >= 1 ? 0 : d > 0.9 ? uint8_t(2550 * (1 - d)) : 255;
      p[0] = a ? uint8_t(x + shift) : 0;
      p[1] = a ? uint8_t(y) : 0;
      p[2] = a ? uint8_t((x ^ y) + shift) : 0;
      p[3] = a;
    }
  return b;
}

void BM_DecodeKind32_1280x720(benchmark::State& state) {
  const Bytes file = WriteAbm32(1280, 720, sprite(1280, 720, 0));
  CCellImage img;
  for (auto _ : state) {
    img.DecodeAbm(file);
    benchmark::DoNotOptimize(img.m_Pix.m_pcPix);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1280 * 720);
}

void BM_DecodeAbmToBuffer_1280x720(benchmark::State& state) {
  const Bytes file = WriteAbm32(1280, 720, sprite(1280, 720, 0));
  CBuffer dest;
  dest.Create(1, 720, 1280, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAbmToBuffer(file.data(), file.size(), &dest));
  state.SetItemsProcessed(int64_t(state.iterations()) * 1280 * 720);
  CBuffer::Release(&dest);
}

void BM_DecodeKind1_10Frames(benchmark::State& state) {
  const int32_t w = 400, h = 600;
  std::vector<AbmFrame> frames;
  AbmSequence all;
  for (int k = 0; k < 10; ++k) {
    Bytes f = sprite(w, h, k * 8);
    if (k == 0)
      for (size_t i = 3; i < f.size(); i += 4) f[i] = 255;
    frames.push_back({0, 0, 0, 0, 0, std::move(f)});
    all.frames.push_back(uint16_t(k));
  }
  const Bytes file = WriteAbmFrames(1, w, h, 1, frames, {all});
  CCellImage img;
  for (auto _ : state) {
    img.DecodeAbm(file);
    benchmark::DoNotOptimize(img.m_Pix.m_pcPix);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * w * h * 10);
}

}  // namespace

BENCHMARK(BM_DecodeKind32_1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAbmToBuffer_1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKind1_10Frames)->Unit(benchmark::kMillisecond);
