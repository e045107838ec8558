// The fast transition pictures against their plain forms: every byte of the target, over many
// progress values, the full screen and odd sizes, sources larger and smaller than the target.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "scene/random.h"
#include "scene/trans_primitives.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

namespace {

using transfast::Diff;
using transfast::Pic;

// The target is tw by th and the source sw by sh, so a row such as 203, 117, 250, 90 has a source
// wider but shorter than its target.
struct Size {
  int32_t tw, th, sw, sh;
};
// The screen, odd shapes, and sources wider, narrower, taller and shorter than the target.
const Size kSizes[] = {{1280, 720, 1280, 720}, {37, 23, 37, 23}, {1281, 3, 1281, 3}, {5, 101, 5, 101},
                       {203, 117, 250, 90},    {150, 80, 97, 133}, {1, 1, 1, 1},     {64, 40, 64, 40}};

// Every runner step on the small pictures; a few on the screen, where the plain forms are slow.
std::vector<float> Progress(bool full) {
  std::vector<float> xs;
  // 77/255 falls between the 256ths, and 1.5 lies past the end of the range.
  if (full) return {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 77.0f / 255.0f, 1.5f};
  for (int p = 0; p <= 256; ++p) xs.push_back(float(p) / 256.0f);
  // These are p = 1, 4, ... 253. No p/255 here is exact in binary, so rounding is exercised in a
  // way the exact 256ths above cannot do.
  for (int p = 1; p < 256; p += 3) xs.push_back(float(p) / 255.0f);
  xs.insert(xs.end(), {-0.5f, 1.5f, 0.999999f});
  return xs;
}

using Fill = void (*)(CBuffer* target, const CBuffer* source, float x);

// Runs both forms on equal copies of one random target and compares the results. ASSERT_EQ returns
// from this function alone: the first mismatch skips the remaining sizes and progress values of
// this effect, while the calling test goes on to its next Compare.
void Compare(const char* what, Fill fast, Fill plain, bool random) {
  uint32_t seed = 1;
  for (const Size& s : kSizes) {
    // The width alone decides. 1281x3 is not counted as the screen and takes the long progress
    // list, which its three rows can afford.
    const bool full = s.tw == 1280;
    // The source and the target get different seeds, 1 and 2 for the first size, 3 and 4 for the
    // next. A pixel left undrawn or read from the wrong picture therefore shows up as a
    // difference. Seeds start at 1 because Pic takes 0 to mean a plain fill.
    Pic src(s.sw, s.sh, seed++), start(s.tw, s.th, seed++);
    for (float x : Progress(full)) {
      Pic a(start), b(start);
      // Both forms must draw the same random numbers. Without the second seeding the plain form
      // would go on from where the fast one stopped, and correct code would fail.
      if (random) EngineSrand(seed);
      fast(&a.b, &src.b, x);
      if (random) EngineSrand(seed);
      plain(&b.b, &src.b, x);
      ASSERT_EQ(Diff(a, b), "") << what << " " << s.tw << "x" << s.th << " from " << s.sw << "x" << s.sh << " at " << x;
    }
  }
}

TEST(FastForms, MosaicBlurAndSmears) {
  Compare("mosaic", TransMosaic, ref::Mosaic, false);
  Compare("blur", TransBlurSmear, ref::BlurSmear, false);
  Compare("smear across", TransRandomSmearH, ref::RandomSmearH, true);
  // The downward smear takes its source first and its target second, so these lambdas swap the
  // arguments to fit Fill. They capture nothing, which lets them convert to plain function
  // pointers.
  Compare(
      "smear down", [](CBuffer* t, const CBuffer* s, float x) { TransRandomSmearV(s, t, x); },
      [](CBuffer* t, const CBuffer* s, float x) { ref::RandomSmearV(s, t, x); }, true);
}

TEST(FastForms, RuleWipeOnBothPaths) {
  for (int32_t mmx : {1, 0}) {
    for (const Size& s : kSizes) {
      // The rule picture m is 8-bit with rows rounded up to 4 bytes, so a width of 37 gives rows
      // of 40 bytes. The two pictures and the rule share the source size; the target may differ
      // from it.
      Pic n(s.sw, s.sh, 3), o(s.sw, s.sh, 4), m(s.sw, s.sh, 5, 0, 8), start(s.tw, s.th, 6);
      start.mmx = mmx;
      for (float x : Progress(s.tw == 1280)) {
        Pic a(start), b(start);
        // Copying a Pic does not carry mmx over: the copy starts again at 1. Without this line the
        // pass for 0 would repeat the pass for 1.
        a.mmx = b.mmx = mmx;
        TransRuleWipe(&n.b, &o.b, &a.b, &m.b, x);
        ref::RuleWipe(&n.b, &o.b, &b.b, &m.b, x);
        ASSERT_EQ(Diff(a, b), "") << s.tw << "x" << s.th << " at " << x << " mmx " << mmx;
      }
    }
  }
}

// Rectangles as the zooms, squeezes and raster shakes ask for them, and rectangles half off
// either buffer.
TEST(FastForms, StretchBlitOverRectangles) {
  struct Rect {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
  };
  // The second entry widens 960 columns to 1280 while it shrinks 720 rows to 540, so both
  // directions of scaling meet in one call. The last has an empty target rectangle, after which
  // the two pictures must still be equal.
  std::vector<Rect> rects = {{0, 0, 1280, 720, 0, 0, 1280, 720},   {0, 90, 1280, 540, 160, 0, 960, 720},
                             {213, 0, 854, 720, 0, 120, 1280, 480}, {0, 0, 1280, 720, 16, 0, 1264, 720},
                             {0, 0, 1280, 700, 0, 0, 1280, 720},    {-50, -30, 1400, 800, -20, -10, 300, 200},
                             {1200, 700, 300, 300, 1000, 600, 500, 500}, {5, 5, 3, 2000, 7, 7, 9, 11},
                             {0, 0, 1279, 1, 0, 0, 1, 1},           {640, 360, 0, 0, 0, 0, 10, 10}};
  std::mt19937 rng(9);
  for (int i = 0; i < 60; ++i) {
    auto r = [&](int a, int b) { return int32_t(std::uniform_int_distribution<int>(a, b)(rng)); };
    // Braces evaluate their items left to right, so the fixed seed gives the same rectangles on
    // each run with one standard library. Origins reach past both edges of the 1280x720 buffers,
    // and sizes start at 1.
    rects.push_back({r(-100, 1300), r(-100, 800), r(1, 1500), r(1, 900), r(-100, 1300), r(-100, 800), r(1, 1500), r(1, 900)});
  }
  Pic src(1280, 720, 11), start(1280, 720, 12);
  for (int alpha : {0, 1})
    for (const Rect& q : rects) {
      Pic a(start), b(start);
      BufStretchBlit(&a.b, q.dx, q.dy, q.dw, q.dh, &src.b, q.sx, q.sy, q.sw, q.sh, alpha);
      ref::StretchBlit(&b.b, q.dx, q.dy, q.dw, q.dh, &src.b, q.sx, q.sy, q.sw, q.sh, alpha);
      ASSERT_EQ(Diff(a, b), "") << q.dx << "," << q.dy << " " << q.dw << "x" << q.dh << " from " << q.sx << ","
                                << q.sy << " " << q.sw << "x" << q.sh << " alpha " << alpha;
    }
}

// The turning transitions at every runner progress, and odd rectangles.
TEST(FastForms, RotateZoomAtEveryProgress) {
  Pic src(1280, 720, 21), start(1280, 720, 22), small(301, 177, 23);
  // Starting at 1 and ending at 253 keeps both divisors below, p and 256 - p, away from zero.
  for (int32_t p = 1; p < 256; p += 9) {
    for (int which = 0; which < 2; ++which) {
      const double z = which ? 255.0 / p : 255.0 / (256 - p);
      // The crop shrinks as the zoom grows and stays centred on 640, 360. With which = 1 and p = 1
      // the zoom is 255, so 5x2 source pixels from 638, 359 fill the screen; with which = 0 and p
      // = 1 it is 1 and the crop is the whole source.
      const int32_t cw = int32_t(1280 / z), ch = int32_t(720 / z);
      Pic a(start), b(start);
      BufRotateZoom(&a.b, 0, 0, 1280, 720, &src.b, 640 - (cw >> 1), 360 - (ch >> 1), cw, ch, p * 360.0 / 255);
      ref::RotateZoom(&b.b, 0, 0, 1280, 720, &src.b, 640 - (cw >> 1), 360 - (ch >> 1), cw, ch, p * 360.0 / 255);
      ASSERT_EQ(Diff(a, b), "") << p << " " << which;
    }
  }
  struct Odd {
    int32_t dx, dy, dw, dh, sx, sy, sw, sh;
    double deg;
  } odd[] = {{-40, -20, 1400, 800, 0, 0, 1280, 720, 33.0}, {100, 50, 77, 41, 600, 300, 90, 60, -170.0},
             {0, 0, 1280, 720, 0, 0, 1280, 720, 90.0},     {0, 0, 1280, 720, 0, 0, 1280, 720, 180.0},
             {1279, 719, 5, 5, 0, 0, 3, 3, 45.0},           {0, 0, 1280, 720, 500, 200, 1, 1, 271.5}};
  // Each rectangle is also read from the 301x177 source, where some overhang and others, such as
  // the one at 600, 300, lie wholly outside.
  for (const Odd& q : odd)
    for (const Pic* s : {&src, &small}) {
      Pic a(start), b(start);
      BufRotateZoom(&a.b, q.dx, q.dy, q.dw, q.dh, &s->b, q.sx, q.sy, q.sw, q.sh, q.deg);
      ref::RotateZoom(&b.b, q.dx, q.dy, q.dw, q.dh, &s->b, q.sx, q.sy, q.sw, q.sh, q.deg);
      ASSERT_EQ(Diff(a, b), "") << q.deg << " from " << s->b.Width();
    }
}

}  // namespace
