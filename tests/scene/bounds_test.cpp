// Bad arguments: odd sizes, mismatched pictures and progress outside 0..1 never write outside
// the target (its sentinel border) nor read outside a source (the sanitizer run).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "gfx/virtual_screen.h"
#include "pictures.h"
#include "scene/raster.h"
#include "scene/trans_primitives.h"

using namespace scene_test;

TEST(TransBounds, OddSizesAndProgressNeverLeaveTheTarget) {
  using Prim = std::function<void(CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer* m, float x)>;
  // The primitives take their pictures in different orders, so each lambda maps one common order
  // to its own: target, old picture, new picture, mask, progress. Those with a single source get
  // only the old picture, and the mask goes to the rule wipe alone.
  const std::pair<const char*, Prim> prims[] = {
      {"blend", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransBlendOver(a, t, b, x); }},
      {"rule", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer* m, float x) { TransRuleWipe(b, a, t, m, x); }},
      {"circle", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) {
         // This one takes an integer instead of a progress. Converting NaN, an infinity or a value
         // beyond int32_t is undefined in C++, so those that are not finite become 5 and the
         // others are limited first: 1e6 * 734 = 734,000,000 still fits. A progress of 0.37 gives
         // 271.
         TransCircleWipe(std::isfinite(x) ? int32_t(std::fmin(std::fmax(x, -1e6f), 1e6f) * 734) : 5, t, a, b);
       }},
      {"multi", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransMultiCircleWipe(t, a, x); }},
      {"quad", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransQuadClockWipe(t, b, a, x); }},
      {"clock", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransClockWipe(t, b, a, x); }},
      {"splitv", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransSplitV(b, t, a, x); }},
      {"splith", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransSplitH(b, t, a, x); }},
      {"dissolve", [](CBuffer* t, const CBuffer* a, const CBuffer* b, const CBuffer*, float x) { TransPatternDissolve(t, b, a, x); }},
      {"mosaic", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransMosaic(t, a, x); }},
      {"blur", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransBlurSmear(t, a, x); }},
      {"wave", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransWave(t, a, x); }},
      {"squeezev", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransSqueezeV(t, a, x); }},
      {"squeezeh", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransSqueezeH(a, t, x); }},
      {"smearh", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransRandomSmearH(t, a, x); }},
      {"smearv", [](CBuffer* t, const CBuffer* a, const CBuffer*, const CBuffer*, float x) { TransRandomSmearV(a, t, x); }},
  };
  struct Size {
    int32_t w, h;
  };
  // Target, first source and second source sizes; the second row has sources smaller than the
  // target, the third sources larger and a target past the screen's centre.
  const Size sizes[][3] = {
      {{1, 1}, {1, 1}, {1, 1}},
      {{7, 5}, {3, 2}, {5, 9}},
      {{13, 3}, {40, 30}, {17, 4}},
      {{700, 370}, {650, 365}, {641, 400}},
      {{1283, 723}, {1280, 720}, {1281, 721}},
  };
  // Besides the ends and a value between them, these go below 0, above 1 and to values that are no
  // number. NaN fails every ordered comparison, so a plain limit written with < and > can let it
  // through.
  const float xs[] = {-1.0f, 0.0f, 0.37f, 1.0f, 7.5f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
  for (const auto& sz : sizes) {
    // The pictures are made once per row of sizes and not cleared between calls. Each primitive
    // draws over the last one's pixels, which is fine as only the border is checked.
    auto t = std::make_unique<Picture>(sz[0].w, sz[0].h, 0u, 3);
    auto a = std::make_unique<Picture>(sz[1].w, sz[1].h, old_px);
    auto b = std::make_unique<Picture>(sz[2].w, sz[2].h, new_px);
    // The mask has the size of the first source, not of the target: in the second row a 3 x 2 mask
    // meets a 7 x 5 target.
    std::vector<uint8_t> mask_px(size_t(sz[1].w) * sz[1].h, 77);
    CBuffer mask;
    // The pixels stay in mask_px, which is declared in the same scope and so lives through all the
    // calls below.
    CBuffer::InitView(&mask, sz[1].w, 8, sz[1].h, mask_px.data());
    // The rows in mask_px are packed, so the pitch must equal the width for each row to start
    // where the last one ended.
    mask.m_nPitch = sz[1].w;
    for (const auto& [name, prim] : prims)
      for (float x : xs) {
        prim(&t->buf, &a->buf, &b->buf, &mask, x);
        // Checked after each call and stopping at the first breach, so the message names the
        // primitive, the target size and the progress that caused it.
        ASSERT_TRUE(t->border_intact()) << name << " " << sz[0].w << "x" << sz[0].h << " x " << x;
      }
  }
}

TEST(TransBounds, MissingPicturesDrawNothing) {
  Picture t(8, 8, 5u);
  // A buffer without a picture is tried as well as a null pointer. Each call below lacks at least
  // one picture it needs.
  CBuffer empty;
  TransBlendOver(&empty, &t.buf, nullptr, 0.5f);
  TransRuleWipe(nullptr, nullptr, &t.buf, nullptr, 0.5f);
  TransCircleWipe(100, &t.buf, &empty, nullptr);
  TransMultiCircleWipe(&t.buf, nullptr, 0.5f);
  TransClockWipe(&t.buf, nullptr, &empty, 0.5f);
  // Here the target is the missing one and `t` serves as both sources, so it must stay as it was
  // too.
  TransQuadClockWipe(nullptr, &t.buf, &t.buf, 0.5f);
  TransSplitV(nullptr, &t.buf, &t.buf, 0.5f);
  TransSplitH(&t.buf, &empty, &t.buf, 0.5f);
  TransPatternDissolve(&t.buf, nullptr, &t.buf, 0.5f);
  TransMosaic(&t.buf, nullptr, 0.5f);
  TransBlurSmear(&t.buf, &empty, 0.5f);
  TransWave(nullptr, &t.buf, 0.5f);
  TransSqueezeV(&t.buf, nullptr, 0.5f);
  TransSqueezeH(nullptr, &t.buf, 0.5f);
  TransRandomSmearH(&t.buf, nullptr, 0.5f);
  TransRandomSmearV(nullptr, &t.buf, 0.5f);
  // One check after all the calls is enough: any pixel drawn by any of them would no longer be 5,
  // unless it was given that very value.
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(t.at(x, y), 5u);
}

TEST(TransBounds, RasterOnOddViews) {
  // A composition view smaller or larger than the source, and sources narrower than the shake.
  const int32_t sizes[][4] = {{1, 1, 1, 1}, {20, 70, 1280, 720}, {1300, 800, 17, 61}, {64, 64, 16, 16}};
  // Each row gives the width and height of the composition view, then those of the source.
  for (const auto& s : sizes) {
    auto out = std::make_unique<Picture>(s[0], s[1], 0u, 2);
    auto src = std::make_unique<Picture>(s[2], s[3], old_px);
    // The raster functions take no target argument: they draw into this global view, so it is
    // pointed at the bordered picture.
    g_ComposeView = out->buf;
    // A small negative amplitude and one of 64, which is wider than the sources of 1, 16 and 17
    // pixels.
    for (int32_t amp : {-2, 64}) {
      for (int32_t phase = 0; phase < 64; phase += 7) {
        g_nWaveAmp = amp;
        g_nWavePhase = phase;
        BufWave(&src->buf, 1, 0);
        // The remainder keeps the phase within 0 to 32 for the two calls below: 35 becomes 2 and
        // 63 becomes 30.
        g_nWavePhase = phase % 33;
        BufWave2(&src->buf, 1, 0);
        BufShake(&src->buf, 1, 0);
        ASSERT_TRUE(out->border_intact()) << s[0] << "x" << s[1] << " phase " << phase;
      }
    }
    // `out` is destroyed at the end of this round, so the global view must not go on describing
    // its pixels.
    g_ComposeView = CBuffer();
  }
}
