// The rotate-zoom's own paths against its plain form, byte for byte: the eight-row loads near a
// quarter turn and the eight-column loads near a half turn on both sides of where they are tried,
// the spread's whole groups and tails, repeated rows, tiny and odd sizes, sources whose last pixel
// ends the allocation, and sources too large for the 16-bit indices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "tests/transfast/pictures.h"
#include "tests/transfast/trans_ref.h"

namespace {

using transfast::Diff;
using transfast::ExactPic;

struct Call {
  int32_t dx, dy, dw, dh, sx, sy, sw, sh;
  double deg;
};

std::string Describe(const Call& c) {
  return std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + std::to_string(c.dw) + "x" + std::to_string(c.dh) +
         " from " + std::to_string(c.sx) + "," + std::to_string(c.sy) + " " + std::to_string(c.sw) + "x" +
         std::to_string(c.sh) + " at " + std::to_string(c.deg);
}

void ExpectSame(const ExactPic& src, const ExactPic& start, const Call& c) {
  ExactPic fast(start), plain(start);
  BufRotateZoom(&fast.b, c.dx, c.dy, c.dw, c.dh, &src.b, c.sx, c.sy, c.sw, c.sh, c.deg);
  ref::RotateZoom(&plain.b, c.dx, c.dy, c.dw, c.dh, &src.b, c.sx, c.sy, c.sw, c.sh, c.deg);
  ASSERT_EQ(Diff(fast, plain), "") << Describe(c) << " from a " << src.b.Width() << "x" << src.b.Height()
                                        << " source";
}

// Angles on both sides of where the neighbour loads are tried (|cos| or |sin| at most 4 / 128,
// about 1.8 degrees either side of each axis), on the axes, and between.
std::vector<double> Angles() {
  std::vector<double> a;
  for (double axis : {0.0, 90.0, 180.0, 270.0, 360.0})
    for (double off : {-2.5, -1.85, -1.75, -1.0, -0.3, 0.0, 0.35, 0.7, 1.06, 1.75, 1.85, 2.5}) a.push_back(axis + off);
  for (double d : {17.0, 45.0, 133.3, 225.0, 301.0, -60.0, 725.0}) a.push_back(d);
  return a;
}

// A centred crop of the screen scaled into a centred target rectangle: zooms above, at and below
// one, target widths around multiples of eight.
TEST(RotatePaths, CentredRectanglesAtEveryTurn) {
  const ExactPic src(1280, 720, 31), start(800, 420, 32);
  struct Shape {
    int32_t tw, th, cw, ch;
  };
  const Shape shapes[] = {{203, 117, 152, 88}, {96, 64, 48, 32}, {17, 9, 13, 7},   {8, 8, 2, 2},
                          {7, 33, 5, 20},      {16, 16, 16, 16}, {90, 40, 133, 61}, {301, 31, 75, 31}};
  for (const Shape& s : shapes)
    for (double deg : Angles()) {
      const Call c{640 - s.tw / 2, 360 - s.th / 2, s.tw, s.th, 640 - s.cw / 2, 360 - s.ch / 2, s.cw, s.ch, deg};
      ExpectSame(src, start, c);
    }
}

// The whole screen at the transitions' zooms near each axis, where the crop runs off the source
// and the black borders and repeated rows are widest, and at zooms just above one, where few
// samples repeat and they go straight into the target.
TEST(RotatePaths, WholeScreenAtTransitionZooms) {
  const ExactPic src(1280, 720, 41), start(1280, 720, 42);
  struct Case {
    double z, deg;
  };
  std::vector<Case> cases = {{1.05, 10.0}, {1.05, 353.0}, {1.15, 45.0}, {1.0, 180.7}, {1.0, 0.0}};
  for (double z : {255.0 / 192, 255.0 / 64})
    for (double deg : {90.35, 180.7, 271.06, 88.0, 1.0}) cases.push_back({z, deg});
  for (const Case& c : cases) {
    const int32_t cw = int32_t(1280 / c.z), ch = int32_t(720 / c.z);
    ExpectSame(src, start, Call{0, 0, 1280, 720, 640 - (cw >> 1), 360 - (ch >> 1), cw, ch, c.deg});
  }
}

// Every step of both turning transitions, progress 0 to 300 wherever the zoom is defined, seen
// through three 160 x 90 windows of the screen (the centre and two corners): the call is moved
// so that the window is the target, which gives the same tables and samples as the whole frame.
TEST(RotatePaths, EveryTransitionStepThroughWindows) {
  const ExactPic src(1280, 720, 61), start(160, 90, 62);
  const int32_t windows[][2] = {{560, 315}, {0, 0}, {1120, 630}};
  for (int32_t p = 0; p <= 300; ++p)
    for (int type : {21, 22}) {
      if ((type == 21 && p == 256) || (type == 22 && p == 0)) continue;
      const double z = type == 21 ? 255.0 / (256 - p) : 255.0 / p;
      // The rectangles of the zoom about the centre.
      int32_t tw = 1280, th = 720, cw = 1280, ch = 720;
      if (z > 1) {
        cw = int32_t(1280 / z);
        ch = int32_t(720 / z);
      } else if (z < 1) {
        tw = int32_t(z * 1280);
        th = int32_t(z * 720);
      }
      for (const auto& w : windows) {
        const Call c{640 - (tw >> 1) - w[0], 360 - (th >> 1) - w[1], tw, th, 640 - (cw >> 1), 360 - (ch >> 1),
                     cw, ch, p * 360.0 / 255};
        ExpectSame(src, start, c);
      }
    }
}

// Rectangles off the target's edges, sources smaller than eight pixels or ending right at the
// turning centre, and pictures whose indices need more than 15 bits (the 64-bit path).
TEST(RotatePaths, EdgesTinySourcesAndLargeIndices) {
  const ExactPic start(1280, 720, 52);
  const ExactPic screen(1280, 720, 51), tiny(3, 2, 53), corner(648, 368, 54), narrow(7, 800, 55);
  const ExactPic wide(32768, 2, 56), tall(2, 32768, 57);
  struct Case {
    const ExactPic* src;
    Call c;
  };
  const Case cases[] = {
      {&screen, {-37, -21, 120, 70, 600, 330, 50, 30, 90.0}},   {&screen, {1230, 690, 90, 50, 620, 340, 40, 20, 180.5}},
      {&screen, {600, 300, 1, 1, 640, 360, 1, 1, 90.0}},        {&screen, {600, 300, 9, 200, 630, 300, 3, 120, 270.5}},
      {&tiny, {0, 0, 1280, 720, 0, 0, 3, 2, 0.0}},              {&tiny, {630, 350, 20, 20, 0, 0, 3, 2, 90.0}},
      {&corner, {600, 320, 80, 80, 620, 340, 28, 28, 90.2}},    {&corner, {600, 320, 80, 80, 620, 340, 28, 28, 180.3}},
      {&corner, {0, 0, 1280, 720, 0, 0, 648, 368, 359.5}},     {&narrow, {620, 0, 40, 720, 0, 0, 7, 800, 0.5}},
      {&wide, {0, 0, 1280, 2, 0, 0, 32768, 2, 0.0}},           {&wide, {0, 0, 1280, 720, 280, 0, 2, 1000, 270.0}},
      {&tall, {0, 0, 2, 720, 0, 0, 2, 32768, 0.0}},            {&tall, {0, 0, 2, 720, 0, 30000, 2, 720, 0.0}},
      {&tall, {0, 0, 1280, 720, 0, -280, 1000, 2, 90.0}},      {&tall, {630, 0, 20, 720, 0, 0, 2, 32768, 33.0}},
  };
  for (const Case& k : cases) ExpectSame(*k.src, start, k.c);
}

// The run of columns inside the source is walked from the row before: few distinct rows far
// apart (the bounds jump many columns from one to the next) and many close ones, in all four
// quadrants so that the bounds move either way, including runs that empty and come back.
TEST(RotatePaths, RunBoundsWalkedFromRowToRow) {
  const ExactPic src(1280, 720, 71), start(1280, 720, 72);
  for (double deg : {30.0, 45.0, 135.0, 200.0, 250.0, 315.0, 359.0})
    for (const Call& c : {Call{0, 0, 1280, 720, 0, 0, 1280, 3, deg}, Call{0, 0, 1280, 720, -900, 0, 1280, 2, deg},
                          Call{0, 0, 1280, 720, 200, 100, 900, 500, deg},
                          Call{0, 0, 1280, 720, 0, -400, 1280, 1500, deg}})
      ExpectSame(src, start, c);
}

// Near a quarter turn the bands are 32 distinct rows, whose blocks of eight take their columns
// in turns of 64: distinct row counts about multiples of 8 and 32 (a band's last block partial or
// missing), runs longer and shorter than one turn, and runs whose ends differ from block to block
// (the turn leaves the rows' runs slanted, the crop overhangs the source).
TEST(RotatePaths, QuarterTurnBandsAndTurns) {
  const ExactPic src(1280, 720, 81), start(1280, 720, 82);
  for (int32_t rows : {7, 8, 31, 32, 33, 39, 40, 65, 97})
    for (int32_t cols : {9, 130, 700})
      for (double deg : {88.2, 90.35, 271.06}) {
        ExpectSame(src, start, Call{0, 0, 1280, 720, 640 - cols / 2, 360 - rows / 2, cols, rows, deg});
        ExpectSame(src, start, Call{100, 20, 1000, 600, 300, -50, cols, rows, deg});
      }
}

}  // namespace
