// Every pixel operation over a whole 1280 x 720 frame, beside a memcpy of the same 3.7 MB.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"

namespace {

// Measures the pixel operations on shared 1280 x 720 buffers and reports each as bytes per second,
// so that they can be set against a plain memcpy. frames() builds the buffers once; run() picks
// the path through the shared mmx switch, repeats one operation and hands over to finish() for the
// byte count. Results stay in the buffers from one benchmark to the next.
constexpr int32_t W = 1280, H = 720;
constexpr size_t kFrameBytes = size_t(W) * H * 4;

struct Frames {
  // The buffers are given this member's address, so run() can switch the path for all four at once
  // without creating them again.
  int32_t mmx = 1;
  CBuffer a, b, c, small;
  std::vector<uint8_t> table;
  Frames() {
    a.Create(1, H, W, &mmx);
    b.Create(1, H, W, &mmx);
    c.Create(1, H, W, &mmx);
    small.Create(1, H / 2, W / 2, &mmx);
    // The fixed seed gives the same pixels in every run, which keeps timings comparable where the
    // work depends on alpha.
    std::mt19937 rng(1);
    for (CBuffer* f : {&a, &b, &c, &small})
      for (size_t i = 0; i < size_t(f->m_nPitch) * f->Height(); ++i) f->m_pcPix[i] = uint8_t(rng());
    // The blend slice for alpha 128, as the cross-fades use it.
    table.resize(65536);
    // Indexed by source * 256 + destination: source 200 over destination 100 gives 100 + 50 = 150.
    // The weights 129 and 128 keep white over white at 128 + 127 = 255, where 128 twice would give
    // 254.
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) table[s * 256 + d] = uint8_t(std::min(255, ((s * 129) >> 8) + ((d * 128) >> 8)));
  }
};

Frames& frames() {
  static Frames f;
  return f;
}

// Counts one full frame, 3,686,400 bytes, per iteration whatever the operation reads or writes.
// The quarter reduction writes only 320 x 180 pixels but is credited with the whole frame it
// reads.
void finish(benchmark::State& st) {
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(kFrameBytes));
}

void BM_memcpy(benchmark::State& st) {
  Frames& f = frames();
  for (auto _ : st) {
    std::memcpy(f.a.m_pcPix, f.b.m_pcPix, kFrameBytes);
    // Makes the compiler treat the written pixels as observed, so it cannot drop or merge the
    // repeated copies.
    benchmark::ClobberMemory();
  }
  finish(st);
}

// Arg 1: the pair ("MMX") path; arg 0: the plain path.
template <typename Fn>
void run(benchmark::State& st, Fn fn) {
  Frames& f = frames();
  // Reads the benchmark's first argument, so anything that goes through run() must be registered
  // with an Arg.
  f.mmx = int32_t(st.range(0));
  for (auto _ : st) {
    fn(f);
    benchmark::ClobberMemory();
  }
  // The frames outlive this benchmark, so the switch goes back to its initial value.
  f.mmx = 1;
  finish(st);
}

void BM_copy(benchmark::State& st) { run(st, [](Frames& f) { CopyRect32(&f.b, &f.a, 0, 0, W, H, 0, 0); }); }
void BM_alpha_blend(benchmark::State& st) { run(st, [](Frames& f) { BlendRect32(&f.a, 0, 0, W, H, &f.b, 0, 0); }); }
void BM_blend_fade(benchmark::State& st) { run(st, [](Frames& f) { BlendFadeRect32(&f.a, 0, 0, W, H, &f.b, 0, 0, 200); }); }
void BM_constant_alpha_crossfade(benchmark::State& st) { run(st, [](Frames& f) { FadeRect32(&f.a, 0, 0, W, H, &f.b, 0, 0, 128); }); }
void BM_table_crossfade(benchmark::State& st) {
  run(st, [](Frames& f) {
    // Width and strides are in bytes, 1280 * 4 = 5120, while the height is in rows.
    BufBlendLut(f.b.m_pcPix, f.c.m_pcPix, f.a.m_pcPix, W * 4, H, W * 4, W * 4, W * 4, f.table.data());
  });
}
void BM_additive(benchmark::State& st) { run(st, [](Frames& f) { BufAddBlit(&f.a, 0, 0, W, H, &f.b, 0, 0); }); }
void BM_subtractive(benchmark::State& st) { run(st, [](Frames& f) { BufSubBlit(&f.a, 0, 0, W, H, &f.b, 0, 0); }); }
void BM_background_blend(benchmark::State& st) {
  run(st, [](Frames& f) { BlendBufferAlpha(&f.a, 0, 0, W, H, &f.b, 0, 0, &f.c, 0, 0); });
}
void BM_additive_over_background(benchmark::State& st) {
  run(st, [](Frames& f) { AddBlendAlpha(&f.a, 0, 0, W, H, &f.b, 0, 0, &f.c, 0, 0); });
}
// Black silhouette: the full-strength black tint blended by the source alpha.
void BM_silhouette(benchmark::State& st) {
  run(st, [](Frames& f) { BufTintBlit(&f.b, &f.a, 0, 0, W, H, 0, 0, 0xFF000000u, 1); });
}
void BM_tint(benchmark::State& st) {
  run(st, [](Frames& f) { BufTintCopy(&f.a, 0, 0, W, H, &f.b, 0, 0, 0x00704020u, 96); });
}
void BM_fill(benchmark::State& st) { run(st, [](Frames& f) { BufFillRect(&f.a, 0, 0, W, H, 0x00102030u); }); }
void BM_stretch_2x(benchmark::State& st) {
  // The source is 640 x 360, so each of its pixels covers a 2 x 2 block of the frame.
  run(st, [](Frames& f) { BufStretchBlit(&f.a, 0, 0, W, H, &f.small, 0, 0, W / 2, H / 2, 0); });
}
void BM_stretch_alpha(benchmark::State& st) {
  run(st, [](Frames& f) { BufStretchBlit(&f.a, 0, 0, W, H, &f.small, 0, 0, W / 2, H / 2, 1); });
}
// Reductions read the whole frame and write a half or a quarter of it.
void BM_shrink_half(benchmark::State& st) { run(st, [](Frames& f) { BufShrink2(&f.small, 0, 0, W / 2, H / 2, &f.b, 0, 0); }); }
void BM_shrink_quarter(benchmark::State& st) { run(st, [](Frames& f) { BufShrink4(&f.small, 0, 0, W / 4, H / 4, &f.b, 0, 0); }); }
void BM_rotate_zoom_45(benchmark::State& st) { run(st, [](Frames& f) { BufRotateZoomCentre(&f.a, &f.b, 1.25, 45.0); }); }
void BM_rotate_blit_30(benchmark::State& st) {
  // 640, 360 is the middle of the W x H area.
  run(st, [](Frames& f) { BufRotateBlit(&f.a, 0, 0, &f.b, W, H, 640, 360, 30.0, 1); });
}

}  // namespace

// Takes no Arg because it does not go through run().
BENCHMARK(BM_memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_copy)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_alpha_blend)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_blend_fade)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_constant_alpha_crossfade)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_table_crossfade)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_additive)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_subtractive)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_background_blend)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_additive_over_background)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_silhouette)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_tint)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fill)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stretch_2x)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stretch_alpha)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_shrink_half)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_shrink_quarter)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rotate_zoom_45)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rotate_blit_30)->Arg(1)->Unit(benchmark::kMicrosecond);
