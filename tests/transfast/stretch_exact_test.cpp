// The stretch that samples straight into the target rows, the zooms and the squeezes built on
// it, against the plain line-by-line forms: every byte, over scale factors that take each way of
// fetching eight samples (one load, two loads, single loads), row ends, sources cut at either
// side, tight pictures with nothing behind their last row, and a stretch within one picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

namespace {

using transfast::Diff;
using transfast::ExactPic;

struct Rect {
  int32_t dx, dy, dw, dh, sx, sy, sw, sh;
};

void CompareStretch(const ExactPic& src, const ExactPic& start, const Rect& q, int alpha) {
  ExactPic a(start), b(start);
  BufStretchBlit(&a.b, q.dx, q.dy, q.dw, q.dh, &src.b, q.sx, q.sy, q.sw, q.sh, alpha);
  ref::StretchBlit(&b.b, q.dx, q.dy, q.dw, q.dh, &src.b, q.sx, q.sy, q.sw, q.sh, alpha);
  ASSERT_EQ(Diff(a, b), "") << q.dx << "," << q.dy << " " << q.dw << "x" << q.dh << " from " << q.sx << "," << q.sy
                            << " " << q.sw << "x" << q.sh << " of " << src.b.Width() << "x" << src.b.Height()
                            << " alpha " << alpha;
}

// The column and row tables the stretch makes, read back from a stretch of a picture whose pixels
// hold their own position (offset by `origin`), against BuildIndexTable entry by entry.
void CheckTables(int32_t s, int32_t n, int32_t first, int32_t origin, int32_t span) {
  const int32_t count = n - first;
  ASSERT_LE(count, 2000);
  std::vector<uint8_t> row(size_t(span) * 4), out(size_t(count) * 4);
  for (int32_t j = 0; j < span; ++j) std::memcpy(&row[size_t(j) * 4], &j, 4);
  const std::vector<int32_t> want = BuildIndexTable(s, n, first, count);
  for (int across = 0; across < 2; ++across) {
    CBuffer src, dst;
    CBuffer::InitView(&src, across ? span : 1, 32, across ? 1 : span, row.data());
    CBuffer::InitView(&dst, across ? count : 1, 32, across ? 1 : count, out.data());
    std::fill(out.begin(), out.end(), uint8_t(0xEE));
    if (across)
      BufStretchBlit(&dst, -first, 0, n, 1, &src, -origin, 0, s, 1, 0);
    else
      BufStretchBlit(&dst, 0, -first, 1, n, &src, 0, -origin, 1, s, 0);
    int32_t j = 0;
    uint32_t got = 0, expect = 0;
    for (; j < count; ++j) {
      const int32_t k = want[size_t(j)] - origin;
      std::memcpy(&got, &out[size_t(j) * 4], 4);
      got &= 0x00FFFFFFu;
      expect = k >= 0 && k < span ? uint32_t(k) : 0x00EEEEEEu;
      if (got != expect) break;
    }
    ASSERT_EQ(j, count) << (across ? "column " : "row ") << j << " of " << s << " over " << n << " from " << first
                        << ": " << got << " for " << expect;
  }
}

TEST(StretchExact, TablesEntryByEntry) {
  const int32_t some[] = {1, 7, 8, 9, 320, 540, 719, 720, 960, 1279, 1280, 1281};
  for (int32_t s = 1; s <= 1300; ++s)
    for (int32_t n : some) CheckTables(s, n, 0, 0, s);
  for (int32_t n = 1; n <= 1300; ++n)
    for (int32_t s : some) CheckTables(s, n, 0, 0, s);
  // Far into long tables, where single precision no longer holds every position (the target ends
  // within 2000 entries of the table's end, so that the cut at its edge leaves n as it is).
  const int32_t big[][4] = {{1 << 24, 1 << 25, (1 << 25) - 1500, 16776366},
                            {(1 << 30) + 7, 3000001, 2999000, 1073383459},
                            {999999937, 1 << 30, (1 << 30) - 500, 999999371},
                            {2147483647, 2147483647, 2147483000, 2147482900},
                            {77, 16777259, 16776000, 0},
                            {16777259, 77, 0, 0},
                            {1300000, 16777217, 16777217 - 1800, 1299760}};
  for (const auto& b : big) CheckTables(b[0], b[1], b[2], b[3], 1100);
}

// Target widths around the vector width, scaled from sources 1/5 to 5 times as wide, the crop at
// the source's left edge, its right edge and past both.
TEST(StretchExact, EveryWayOfSamplingAndEveryRowEnd) {
  const ExactPic src(97, 61, 1), start(131, 53, 2);
  const int32_t widths[] = {1, 7, 8, 9, 15, 16, 17, 23, 24, 31, 33, 64, 100, 131};
  const int32_t spans[] = {1, 2, 5, 8, 9, 16, 17, 20, 30, 40, 60, 97};
  for (int32_t w : widths)
    for (int32_t s : spans)
      for (int32_t sx : {0, 97 - s, -3, 97 - s + 4, 40})
        for (int alpha : {0, 1}) {
          CompareStretch(src, start, {131 - w, 2, w, 37, sx, 5, s, 29}, alpha);
          CompareStretch(src, start, {3, -4, w, 60, sx, 61 - 23, s, 23}, alpha);
        }
}

// Row tables that enlarge (rows repeat), reduce (rows skip) and run off the source at the top and
// bottom, into targets cut on every side.
TEST(StretchExact, RowsRepeatedSkippedAndOffTheSource) {
  const ExactPic src(200, 120, 3), start(160, 90, 4);
  const Rect rects[] = {{0, 0, 160, 90, 0, 0, 200, 120},    {0, 0, 160, 90, 20, 10, 40, 12},
                        {-7, -5, 170, 100, 0, -30, 200, 180}, {10, 10, 140, 70, 0, 100, 200, 60},
                        {0, 0, 160, 90, 199, 119, 1, 1},      {-150, -80, 300, 170, -10, -10, 220, 140},
                        {155, 85, 40, 40, 190, 110, 20, 20},  {0, 0, 160, 90, 0, 0, 30, 400}};
  for (const Rect& q : rects)
    for (int alpha : {0, 1}) CompareStretch(src, start, q, alpha);
  std::mt19937 rng(5);
  auto r = [&](int a, int b) { return int32_t(std::uniform_int_distribution<int>(a, b)(rng)); };
  for (int i = 0; i < 300; ++i)
    CompareStretch(src, start, {r(-60, 170), r(-40, 100), r(1, 260), r(1, 160), r(-60, 230), r(-40, 140), r(1, 300), r(1, 200)},
                   i & 1);
}

// A stretch within one picture reads each source row whole before it writes the target row.
TEST(StretchExact, WithinOnePicture) {
  const Rect rects[] = {{0, 0, 80, 50, 10, 5, 40, 25}, {5, 3, 40, 30, 0, 0, 80, 50}, {0, 0, 80, 50, 0, 0, 80, 50}};
  for (const Rect& q : rects)
    for (int alpha : {0, 1}) {
      ExactPic a(80, 50, 6), b(a);
      BufStretchBlit(&a.b, q.dx, q.dy, q.dw, q.dh, &a.b, q.sx, q.sy, q.sw, q.sh, alpha);
      ref::StretchBlit(&b.b, q.dx, q.dy, q.dw, q.dh, &b.b, q.sx, q.sy, q.sw, q.sh, alpha);
      ASSERT_EQ(Diff(a, b), "") << q.sx << " " << alpha;
    }
}

// A target wider than the reused tables keep stays correct, and a screen-sized one after it.
TEST(StretchExact, WideTargetThenScreen) {
  const ExactPic src(300, 2, 7), wide(20000, 2, 8), screen(1280, 4, 9);
  CompareStretch(src, wide, {0, 0, 20000, 2, 0, 0, 300, 2}, 0);
  CompareStretch(src, wide, {0, 0, 20000, 2, 0, 0, 300, 2}, 1);
  CompareStretch(src, screen, {0, 0, 1280, 4, 10, 0, 280, 2}, 0);
}

// The zoom types of the transition runner at every progress they take, on the screen.
TEST(StretchExact, ZoomsAtEveryProgress) {
  const ExactPic pic(1280, 720, 10), start(1280, 720, 11);
  for (int32_t p = 1; p < 256; p += 10)
    for (double z : {255.0 / (256 - p), 255.0 / p, (255.0 - p) / 255.0, p / 255.0}) {
      ExactPic a(start), b(start);
      BufZoomCentre(&pic.b, &a.b, z, nullptr, 1);
      ZoomRect t{0, 0, 1280, 720}, c{0, 0, 1280, 720};
      BufZoomCentre(&pic.b, &b.b, z, &t, 0);
      if (z > 1) {
        c.w = int32_t(1280 / z);
        c.h = int32_t(720 / z);
        c.x = 640 - (c.w >> 1);
        c.y = 360 - (c.h >> 1);
        t = {0, 0, 1280, 720};
      }
      ref::StretchBlit(&b.b, t.x, t.y, t.w, t.h, &pic.b, c.x, c.y, c.w, c.h, 0);
      ASSERT_EQ(Diff(a, b), "") << "p " << p << " z " << z;
    }
}

// The squeezes as they were drawn with the line-by-line stretch.
void PlainSqueezeV(CBuffer* target, const CBuffer* source, float x) {
  if (!trans::usable32(target) || !trans::usable32(source)) return;
  x = trans::clamp_progress(x);
  const int32_t W = target->Width(), H = target->Height();
  if (x == 0.0f) return CopyRect32(source, target, 0, 0, W, H, 0, 0);
  if (x == 1.0f) return BufFillRect(target, 0, 0, W, H, 0);
  const int32_t b = static_cast<int32_t>(double(x) * H * 0.5);
  const int32_t SW = source->Width();
  const int32_t c = static_cast<int32_t>(double(x) * SW * 0.5);
  BufFillRect(target, 0, 0, W, b, 0);
  BufFillRect(target, 0, H - b, W, b, 0);
  ref::StretchBlit(target, 0, b, W, H - 2 * b, source, c, 0, SW - 2 * c, source->Height(), 1);
}

void PlainSqueezeH(const CBuffer* source, CBuffer* target, float x) {
  if (!trans::usable32(target) || !trans::usable32(source)) return;
  x = trans::clamp_progress(x);
  const int32_t W = target->Width(), H = target->Height();
  if (x == 0.0f) return CopyRect32(source, target, 0, 0, W, H, 0, 0);
  if (x == 1.0f) return BufFillRect(target, 0, 0, W, H, 0);
  const int32_t d = static_cast<int32_t>(double(x) * W * 0.5);
  const int32_t SH = source->Height();
  const int32_t b = static_cast<int32_t>(double(x) * SH * 0.5);
  BufFillRect(target, 0, 0, d, H, 0);
  BufFillRect(target, W - d, 0, d, H, 0);
  ref::StretchBlit(target, d, 0, W - 2 * d, H, source, 0, b, source->Width(), SH - 2 * b, 1);
}

struct Size {
  int32_t tw, th, sw, sh;
};

TEST(StretchExact, SqueezesAtEveryProgress) {
  const Size sizes[] = {{1280, 720, 1280, 720}, {37, 23, 37, 23},  {203, 117, 250, 90}, {150, 80, 97, 133},
                        {1, 1, 1, 1},           {9, 300, 9, 300}, {300, 9, 300, 9},    {64, 40, 17, 11}};
  uint32_t seed = 20;
  for (const Size& s : sizes) {
    const ExactPic src(s.sw, s.sh, seed++), start(s.tw, s.th, seed++);
    std::vector<float> xs;
    const int step = s.tw == 1280 ? 16 : 1;
    for (int p = 0; p <= 256; p += step) xs.push_back(float(p) / 256.0f);
    xs.insert(xs.end(), {1.0f / 256.0f, 255.0f / 256.0f, -0.5f, 1.5f, 0.999999f});
    for (float x : xs) {
      ExactPic a(start), b(start), c(start), d(start);
      TransSqueezeV(&a.b, &src.b, x);
      PlainSqueezeV(&b.b, &src.b, x);
      ASSERT_EQ(Diff(a, b), "") << "V " << s.tw << "x" << s.th << " from " << s.sw << "x" << s.sh << " at " << x;
      TransSqueezeH(&src.b, &c.b, x);
      PlainSqueezeH(&src.b, &d.b, x);
      ASSERT_EQ(Diff(c, d), "") << "H " << s.tw << "x" << s.th << " from " << s.sw << "x" << s.sh << " at " << x;
    }
  }
}

}  // namespace
