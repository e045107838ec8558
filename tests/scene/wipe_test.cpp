// Circle, scattering discs and clock wipes on the 1280 x 720 screen they are centred on.
#include <gtest/gtest.h>

#include <memory>

#include "pictures.h"
#include "scene/trans_primitives.h"

using namespace scene_test;

namespace {
const uint32_t kMark = bgra(1, 2, 3, 4);  // what the target held before the frame

struct Screens {
  Picture o{1280, 720, old_px}, n{1280, 720, new_px}, t{1280, 720, kMark, 2};
};
}  // namespace

TEST(TransCircleWipe, OpeningCircleAtTheRunnersRadii) {
  // Circle opens: r = trunc(p * 734 / 255), inside new, outside old; rows beyond the disc keep
  // the mark. Probes are (x, y, 'n' new / 'o' old / 'm' mark).
  struct Probe {
    int32_t x, y;
    char want;
  };
  struct Case {
    int32_t r;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0, {{640, 360, 'o'}, {0, 360, 'o'}, {1279, 360, 'o'}, {640, 359, 'm'}, {640, 361, 'm'}}},
      // r 184: row 360 inside 456..823; the top row 176 has half-width 13.
      {184, {{823, 360, 'n'}, {824, 360, 'o'}, {456, 360, 'n'}, {455, 360, 'o'},
             {652, 176, 'n'}, {653, 176, 'o'}, {627, 176, 'n'}, {626, 176, 'o'}, {640, 175, 'm'},
             {640, 544, 'n'}, {640, 545, 'm'}}},
      // r 368 reaches every row: row 100 half-width 260, row 0 half-width 78.
      {368, {{899, 100, 'n'}, {900, 100, 'o'}, {562, 0, 'n'}, {561, 0, 'o'}, {0, 0, 'o'}}},
      {552, {{222, 0, 'n'}, {221, 0, 'o'}, {1057, 0, 'n'}, {1058, 0, 'o'}}},
      {734, {}},  // the whole screen inside
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<Screens>();
    TransCircleWipe(c.r, &s->t.buf, &s->n.buf, &s->o.buf);
    for (const Probe& p : c.probes) {
      const uint32_t want = p.want == 'n' ? new_px(p.x, p.y) : p.want == 'o' ? old_px(p.x, p.y) : kMark;
      EXPECT_EQ(s->t.at(p.x, p.y), want) << "r " << c.r << " at " << p.x << "," << p.y;
    }
    if (c.r == 734) {
      EXPECT_EQ(s->t.diff(s->n), 0);
    }
    EXPECT_TRUE(s->t.border_intact());
  }
}

TEST(TransCircleWipe, NegativeAndHugeRadii) {
  auto s = std::make_unique<Screens>();
  TransCircleWipe(-1, &s->t.buf, &s->n.buf, &s->o.buf);
  EXPECT_EQ(s->t.at(640, 360), kMark);
  TransCircleWipe(0x7FFFFFFF, &s->t.buf, &s->n.buf, &s->o.buf);
  EXPECT_EQ(s->t.diff(s->n), 0);
  EXPECT_TRUE(s->t.border_intact());
}

TEST(TransMultiCircleWipe, DiscsLeaveTheGridAndShrink) {
  // Disc 0 sits on (19, 10) (1280 * 12 / 800, 720 * 9 / 600) and ends at (625, 25); its radius
  // is trunc((1 - x) * 9). Probes: target point and the old-picture point it shows (or -1: new).
  struct Probe {
    int32_t x, y, sx, sy;
  };
  struct Case {
    int32_t p;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {0, {{19, 10, 19, 10}, {10, 10, 10, 10}, {9, 10, -1, 0}, {27, 10, 27, 10}, {28, 10, -1, 0},
           {19, 1, 19, 1}, {19, 0, -1, 0}}},
      // x 0.25, r 6: the centre moves to (19 + 151, 10 + 3).
      {64, {{170, 13, 19, 10}, {164, 13, 13, 10}, {176, 13, -1, 0}, {19, 10, -1, 0}}},
      {128, {{322, 17, 19, 10}, {19, 10, -1, 0}}},   // x 0.5, r 4
      {192, {{473, 21, 19, 10}}},                    // x 0.75, r 2
      {255, {}},                                     // r 0: nothing drawn
  };
  for (const Case& c : cases) {
    auto s = std::make_unique<Screens>();
    s->t.fill(new_px);  // the runner lays the new picture first
    TransMultiCircleWipe(&s->t.buf, &s->o.buf, float(c.p) / 256.0f);
    for (const Probe& p : c.probes) {
      const uint32_t want = p.sx < 0 ? new_px(p.x, p.y) : old_px(p.sx, p.sy);
      EXPECT_EQ(s->t.at(p.x, p.y), want) << "p " << c.p << " at " << p.x << "," << p.y;
    }
    if (c.p == 255) {
      EXPECT_EQ(s->t.diff(s->n), 0);
    }
    EXPECT_TRUE(s->t.border_intact());
  }
}

namespace {
struct ClockProbe {
  int32_t x, y;
  bool is_new;
};
void check_clock(bool quad, int32_t p, float x, const std::vector<ClockProbe>& probes) {
  auto s = std::make_unique<Screens>();
  if (quad)
    TransQuadClockWipe(&s->t.buf, &s->n.buf, &s->o.buf, x);
  else
    TransClockWipe(&s->t.buf, &s->n.buf, &s->o.buf, x);
  for (const ClockProbe& q : probes)
    EXPECT_EQ(s->t.at(q.x, q.y), q.is_new ? new_px(q.x, q.y) : old_px(q.x, q.y))
        << (quad ? "quad " : "clock ") << p << " at " << q.x << "," << q.y;
  if (x >= 1.0f) {
    EXPECT_EQ(s->t.diff(s->n), 0);
  }
  EXPECT_EQ(s->t.diff(s->n) + s->t.diff(s->o), 1280 * 720);  // every pixel one or the other
  EXPECT_TRUE(s->t.border_intact());
}
}  // namespace

TEST(TransClockWipe, SweepsClockwiseFromTwelve) {
  struct Case {
    int32_t p;
    std::vector<ClockProbe> probes;
  };
  // Quarters: top-right (1000, 100), bottom-right (1000, 500), bottom-left (300, 500),
  // top-left (300, 100); x = p / 255.
  const Case cases[] = {
      {0, {{1000, 100, false}, {1000, 500, false}, {300, 500, false}, {300, 100, false}}},
      {64, {{1000, 100, true}, {1279, 359, true}, {1000, 500, false}, {300, 500, false}, {300, 100, false}}},
      {128, {{1000, 100, true}, {1000, 500, true}, {300, 500, false}, {300, 100, false}}},
      {192, {{1000, 100, true}, {1000, 500, true}, {300, 500, true}, {300, 100, false}}},
      {255, {}},
  };
  for (const Case& c : cases) check_clock(false, c.p, float(c.p) / 255.0f, c.probes);
  // x 0.125: 45 degrees, the boundary runs to the top-right corner; row 179 (180 rows from the
  // centre) splits at 640 + 640 * 180 / 360.
  check_clock(false, 32, 0.125f, {{959, 179, true}, {960, 179, false}, {640, 0, true}, {1279, 0, false},
                                  {1000, 500, false}});
}

TEST(TransQuadClockWipe, EveryQuarterSweptAtOnce) {
  // x = p / 256; at p 128 every quarter is swept by 45 degrees: the diagonal splits rows 179
  // and 540 at 320 pixels from the centre.
  check_clock(true, 0, 0.0f, {{1000, 100, false}, {1000, 500, false}, {300, 500, false}, {300, 100, false}});
  check_clock(true, 128, 0.5f,
              {{959, 179, true}, {960, 179, false}, {959, 540, false}, {960, 540, true},
               {320, 540, true}, {319, 540, false}, {319, 179, true}, {320, 179, false}});
  check_clock(true, 64, 0.25f, {{660, 100, true}, {1200, 100, false}, {1200, 380, true}, {1200, 700, false}});
  check_clock(true, 192, 0.75f, {{1200, 100, true}, {816, 309, true}, {817, 309, false}});
  check_clock(true, 256, 1.0f, {});
}
