// Decoding a 1280x720 kind-32 .abm and a 10-frame kind-1 set with the cell image.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/sprite_picture.h"
#include "gfx/abm_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"
#include "tools/writers/image_writers.h"

namespace {

void BM_DecodeKind32_1280x720(benchmark::State& state) {
  // The file is written once ahead of the loop, so only decoding is timed.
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
  // The height comes before the width here. The buffer is made once and each iteration decodes
  // into it again.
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
    // The first frame alone gets alpha 255 in each pixel (bytes 3, 7, 11 and so on); the other
    // nine keep the alpha the sprite came with. This has to happen before the frame is moved into
    // the list below.
    if (k == 0)
      for (size_t i = 3; i < f.size(); i += 4) f[i] = 255;
    frames.push_back({0, 0, 0, 0, 0, std::move(f)});
    // The single sequence names the frames 0 to 9 in order.
    all.frames.push_back(uint16_t(k));
  }
  const Bytes file = WriteAbmFrames(1, w, h, 1, frames, {all});
  CCellImage img;
  for (auto _ : state) {
    img.DecodeAbm(file);
    benchmark::DoNotOptimize(img.m_Pix.m_pcPix);
  }
  // Pixels of all ten frames are counted: 400 * 600 * 10 = 2,400,000 per iteration.
  state.SetItemsProcessed(int64_t(state.iterations()) * w * h * 10);
}

}  // namespace

BENCHMARK(BM_DecodeKind32_1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAbmToBuffer_1280x720)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKind1_10Frames)->Unit(benchmark::kMillisecond);
