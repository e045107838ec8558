// One frame of every transition type at progress 64, 128 and 192 over the 1280 x 720 screens,
// as the transition runner draws it, beside a full-screen memcpy timed in the same iterations
// (counter x_memcpy: frame time over memcpy time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "scene/tone_filter.h"
#include "scene/trans_primitives.h"

namespace {

constexpr int32_t W = 1280, H = 720;
constexpr size_t kFrameBytes = size_t(W) * H * 4;

struct Screens {
  int32_t mmx = 1;
  CBuffer old_pic, new_pic, target, mask;
  Screens() {
    old_pic.Create(1, H, W, &mmx);
    new_pic.Create(1, H, W, &mmx);
    target.Create(1, H, W, &mmx);
    mask.m_Block.resize(size_t(W) * H);
    CBuffer::InitView(&mask, W, 8, H, mask.m_Block.data());
    std::mt19937 rng(1);
    for (CBuffer* f : {&old_pic, &new_pic, &target})
      for (size_t i = 0; i < kFrameBytes; ++i) f->m_pcPix[i] = uint8_t(rng());
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) mask.m_pcPix[size_t(y) * W + x] = uint8_t((x + y) * 255 / (W + H));
  }
};

Screens& screens() {
  static Screens s;
  return s;
}

using Frame = std::function<void(Screens&, int32_t p)>;

// Each iteration times one full-screen memcpy and then one frame, so that the ratio compares
// the two under the same machine load (this matters on shared machines, whose speed drifts
// within a run). The reported time is the frame's alone.
void run(benchmark::State& st, const Frame& frame) {
  Screens& s = screens();
  const int32_t p = int32_t(st.range(0));
  double frame_ns = 0, copy_ns = 0;
  for (auto _ : st) {
    const auto a = std::chrono::steady_clock::now();
    std::memcpy(s.target.m_pcPix, s.old_pic.m_pcPix, kFrameBytes);
    benchmark::ClobberMemory();
    const auto b = std::chrono::steady_clock::now();
    frame(s, p);
    benchmark::ClobberMemory();
    const auto c = std::chrono::steady_clock::now();
    const double f = std::chrono::duration<double, std::nano>(c - b).count();
    copy_ns += std::chrono::duration<double, std::nano>(b - a).count();
    frame_ns += f;
    st.SetIterationTime(f * 1e-9);
  }
  st.counters["x_memcpy"] = frame_ns / copy_ns;
  st.counters["memcpy_us"] = copy_ns / double(st.iterations()) / 1000.0;
}

void BM_memcpy(benchmark::State& st) {
  Screens& s = screens();
  for (auto _ : st) {
    std::memcpy(s.target.m_pcPix, s.old_pic.m_pcPix, kFrameBytes);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_memcpy);

// The two-phase types at count p work on the old picture with x = p / 256.
float x256(int32_t p) { return float(p) / 256.0f; }
float x255(int32_t p) { return float(p) / 255.0f; }

#define TRANS_BENCH(name, body)                                               \
  void name(benchmark::State& st) { run(st, [](Screens & s, int32_t p) body); } \
  BENCHMARK(name)->Arg(64)->Arg(128)->Arg(192)->UseManualTime()

TRANS_BENCH(BM_06_CrossFade, { TransBlendOver(&s.old_pic, &s.target, &s.new_pic, x256(p)); });
TRANS_BENCH(BM_07_RuleWipe, { TransRuleWipe(&s.new_pic, &s.old_pic, &s.target, &s.mask, float(2 * p) / 512.0f); });
// The fades to and from black or white tint the whole composition onto the display.
TRANS_BENCH(BM_71_FadeToBlack, { TintRect(RECT{0, 0, 1280, 720}, s.target.m_pcPix, s.old_pic.m_pcPix, -p, -p, -p); });
TRANS_BENCH(BM_74_FadeFromWhite,
            { TintRect(RECT{0, 0, 1280, 720}, s.target.m_pcPix, s.new_pic.m_pcPix, 256 - p, 256 - p, 256 - p); });
TRANS_BENCH(BM_17_ZoomIntoOld, { BufZoomCentre(&s.old_pic, &s.target, 255.0 / (256 - p), nullptr, 1); });
TRANS_BENCH(BM_18_ZoomOutOfNew, { BufZoomCentre(&s.new_pic, &s.target, 255.0 / p, nullptr, 1); });
// As the runner draws every frame after the first: the new picture back over the rectangle the
// previous progress step drew, then the old picture shrunk into it.
TRANS_BENCH(BM_19_OldShrinks, {
  ZoomRect r;
  BufZoomCentre(&s.old_pic, &s.target, (255.0 - (p - 1)) / 255.0, &r, 0);
  CopyRect32(&s.new_pic, &s.target, r.x, r.y, r.w, r.h, r.x, r.y);
  BufZoomCentre(&s.old_pic, &s.target, (255.0 - p) / 255.0, nullptr, 1);
});
TRANS_BENCH(BM_20_NewGrows, { BufZoomCentre(&s.new_pic, &s.target, p / 255.0, nullptr, 1); });
TRANS_BENCH(BM_21_OldTurnsAway, { BufRotateZoomCentre(&s.target, &s.old_pic, 255.0 / (256 - p), p * 360.0 / 255); });
TRANS_BENCH(BM_22_NewTurnsIn, { BufRotateZoomCentre(&s.target, &s.new_pic, 255.0 / p, p * 360.0 / 255); });
TRANS_BENCH(BM_23_CircleCloses, { TransCircleWipe((255 - p) * 734 / 255, &s.target, &s.old_pic, &s.new_pic); });
TRANS_BENCH(BM_24_CircleOpens, { TransCircleWipe(p * 734 / 255, &s.target, &s.new_pic, &s.old_pic); });
TRANS_BENCH(BM_25_QuadClock, { TransQuadClockWipe(&s.target, &s.new_pic, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_26_Clock, { TransClockWipe(&s.target, &s.new_pic, &s.old_pic, x255(p)); });
TRANS_BENCH(BM_27_SplitV, { TransSplitV(&s.new_pic, &s.target, &s.old_pic, x255(p)); });
TRANS_BENCH(BM_28_SplitH, { TransSplitH(&s.new_pic, &s.target, &s.old_pic, x255(p)); });
TRANS_BENCH(BM_29_Mosaic, { TransMosaic(&s.target, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_30_Blur, { TransBlurSmear(&s.target, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_31_PatternDissolve, { TransPatternDissolve(&s.target, &s.new_pic, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_32_SineWave, { TransWave(&s.target, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_33_SqueezeV, { TransSqueezeV(&s.target, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_34_SqueezeH, { TransSqueezeH(&s.old_pic, &s.target, x256(p)); });
TRANS_BENCH(BM_35_RandomSmearV, { TransRandomSmearV(&s.old_pic, &s.target, x256(p)); });
TRANS_BENCH(BM_36_RandomSmearH, { TransRandomSmearH(&s.target, &s.old_pic, x256(p)); });
TRANS_BENCH(BM_37_Particles, {
  CopyRect32(&s.new_pic, &s.target, 0, 0, W, H, 0, 0);
  TransMultiCircleWipe(&s.target, &s.old_pic, x256(p));
});

}  // namespace
