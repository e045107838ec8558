// The blits against a reference written pixel by pixel from their formulas, on both paths, with
// every kind of clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "gfx/blit.h"
#include "pixel_image.h"

namespace {

// The order matters twice: name() indexes its string table by the enumerator's value, and
// has_pair_path() takes everything up to AddBlend as having a pair path. A new operation with a
// pair path goes before TintCopy, and its name goes at the same place in name().
enum class Op { Blend, Fade, BlendFade, Add, Sub, BufAlpha, AddBlend, TintCopy, TintAlpha, TintBlit, Fill };

const char* name(Op op) {
  static const char* n[] = {"Blend", "Fade", "BlendFade", "Add", "Sub", "BufAlpha", "AddBlend",
                            "TintCopy", "TintAlpha", "TintBlit", "Fill"};
  return n[int(op)];
}

// The tints and the fill have one formula whatever the switch says, so ref_blit never asks
// ref_pixel for the pair variant of them.
bool has_pair_path(Op op) { return op <= Op::AddBlend; }
bool reads_bg(Op op) { return op == Op::BufAlpha || op == Op::AddBlend; }

int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// a >> n on a signed value, toward minus infinity, written out.
int asr(int v, int n) {
  // Rounding the magnitude up before negating gives the floor: asr(-1, 8) is -((1 + 255) / 256) =
  // -1, where plain division would give 0. The blends depend on this: 20 moved towards 10 with
  // weight 1 becomes 19, not 20.
  int d = 1 << n;
  return v >= 0 ? v / d : -((-v + d - 1) / d);
}

struct Params {
  int32_t p = 0;          // opacity or strength
  uint32_t colour = 0;    // tint or fill COLORREF
};

// One destination pixel from its inputs; s and g may be null where the operation reads none.
void ref_pixel(Op op, bool pair, uint8_t* d, const uint8_t* s, const uint8_t* g, const Params& q) {
  // Starting from the destination pixel means that a byte a case does not assign keeps its old
  // value; the plain Fade, Add and Sub leave the alpha byte alone this way.
  int r[4] = {d[0], d[1], d[2], d[3]};
  const int a = s ? s[3] : 0;
  // A COLORREF holds red in its low byte while the pixels are stored blue first, so tint[0] is
  // bits 16 to 23 (blue) and tint[2] is the low byte (red).
  const int tint[3] = {int(q.colour >> 16) & 255, int(q.colour >> 8) & 255, int(q.colour) & 255};
  auto mix_plain = [](int base, int src, int w) { return base + asr((src - base) * w, 8); };
  // The pair path drops the lowest bit of the weight and shifts by 7 instead of 8. Weight 1
  // therefore changes nothing, and weight 255 acts as 127 of 128: going from 255 to 0 gives 255 +
  // asr(-255 * 127, 7) = 1, where the plain formula reaches 0.
  auto mix_pair = [](int base, int src, int w) { return base + asr((src - base) * (w >> 1), 7); };
  switch (op) {
    case Op::Blend:
    case Op::BlendFade: {
      int w = a;
      // At 255 and above the source alpha is used as it is; scaling there would lose a step, since
      // (255 * 255) >> 8 is 254. Below that, alpha 200 at opacity 128 gives weight 100.
      if (op == Op::BlendFade && q.p < 255) w = (a * clampi(q.p, 0, 255)) >> 8;
      if (pair) {
        // The fourth byte is blended like a colour here, whereas the plain branch stores the
        // weight itself. Source alpha 128 over destination alpha 0 ends as 64 on the pair path and
        // 128 on the plain one.
        for (int c = 0; c < 4; ++c) r[c] = mix_pair(d[c], s[c], w);
      } else {
        for (int c = 0; c < 3; ++c) r[c] = mix_plain(d[c], s[c], w);
        r[3] = w;
      }
      break;
    }
    case Op::Fade: {
      int p = clampi(q.p, 0, 255);
      if (pair)
        for (int c = 0; c < 4; ++c) r[c] = mix_pair(d[c], s[c], p);
      else
        for (int c = 0; c < 3; ++c) r[c] = mix_plain(d[c], s[c], p);
      break;
    }
    case Op::Add:
    case Op::Sub:
      // Both paths saturate in the same way; they differ only in whether the alpha byte takes
      // part. 200 + 100 stops at 255 and 100 - 200 stops at 0.
      for (int c = 0; c < (pair ? 4 : 3); ++c) r[c] = clampi(op == Op::Add ? d[c] + s[c] : d[c] - s[c], 0, 255);
      break;
    case Op::BufAlpha:
      if (pair) {
        // The base of the mix is the background pixel, not the destination, so what the
        // destination held before has no effect on the result.
        for (int c = 0; c < 4; ++c) r[c] = mix_pair(g[c], s[c], a);
      } else {
        for (int c = 0; c < 3; ++c) r[c] = mix_plain(g[c], s[c], a);
        r[3] = a;
      }
      break;
    case Op::AddBlend:
      if (pair) {
        for (int c = 0; c < 4; ++c) r[c] = clampi(d[c] + mix_pair(g[c], s[c], a), 0, 255);
      } else {
        // Only the upper bound needs a clamp: the mix of g and s cannot fall below the smaller of
        // the two, so the sum is never negative.
        for (int c = 0; c < 3; ++c) r[c] = std::min(255, d[c] + g[c] + asr((s[c] - g[c]) * a, 8));
        r[3] = a;
      }
      break;
    case Op::TintCopy:
      for (int c = 0; c < 3; ++c) r[c] = s[c] + asr(q.p * (tint[c] - s[c]), 8);
      r[3] = s[3];
      break;
    case Op::TintAlpha:
      for (int c = 0; c < 3; ++c) {
        // For strengths from 0 to 255 the tinted value lies between s and the tint, so the mask
        // leaves it unchanged. The tinted colour is then blended over the destination by the
        // source's own alpha.
        int v = (s[c] + asr(q.p * (tint[c] - s[c]), 8)) & 255;
        r[c] = d[c] + asr((v - d[c]) * a, 8);
      }
      r[3] = a;
      break;
    case Op::TintBlit:
      // check() replaces TintBlit by TintAlpha before it calls the reference, so no formula of its
      // own is kept here.
      break;
    case Op::Fill:
      r[0] = tint[0], r[1] = tint[1], r[2] = tint[2], r[3] = 0;
      break;
  }
  for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(r[c]);
}

// Destination corner, size, source corner and background corner. Pixel (i, j) of the rectangle
// uses the same offset in all three images, so clipping one of them shifts or shortens the others
// with it.
struct Rect {
  int32_t dx, dy, w, h, sx, sy, bx, by;
};

// Takes 64-bit values because the cases add offsets to INT32_MIN and INT32_MAX, which would
// overflow in 32 bits.
bool inside(int64_t v, int64_t size) { return v >= 0 && v < size; }

// The reference: every pixel of the requested rectangle whose destination, source and
// background pixels all exist is drawn; the pair path when the switch is on and the drawn width
// is even.
void ref_blit(Op op, TestImage& dst, const TestImage* src, const TestImage* bg, const Rect& r,
              const Params& q, bool mmx) {
  if (r.w < 0 || r.h < 0) return;
  // A column counts only when it exists in each image the operation reads. A null image sets no
  // limit, so an unused background cannot clip anything.
  auto col_ok = [&](int64_t i) {
    return inside(int64_t(r.dx) + i, dst.w) && (!src || inside(int64_t(r.sx) + i, src->w)) &&
           (!bg || inside(int64_t(r.bx) + i, bg->w));
  };
  auto row_ok = [&](int64_t i) {
    return inside(int64_t(r.dy) + i, dst.h) && (!src || inside(int64_t(r.sy) + i, src->h)) &&
           (!bg || inside(int64_t(r.by) + i, bg->h));
  };
  // Only offsets within reach of the images can be valid.
  int64_t lo = std::max<int64_t>(0, -int64_t(r.dx)), hi = std::min<int64_t>(r.w, int64_t(dst.w) - r.dx);
  // Bounding the loops by the destination keeps the huge rectangles quick. With dx -10, w 30 and a
  // destination 20 wide, the columns run from 10 to 29; with dx INT32_MIN and w INT32_MAX the
  // lower bound exceeds the upper one and nothing is visited.
  int64_t tlo = std::max<int64_t>(0, -int64_t(r.dy)), thi = std::min<int64_t>(r.h, int64_t(dst.h) - r.dy);
  int64_t width = 0;
  for (int64_t i = lo; i < hi; ++i) width += col_ok(i);
  // Parity is taken from the width left after all clipping, not from r.w. A request 30 wide at dx
  // -10 over a 20-wide destination with a 16-wide source leaves source columns 10 to 15, which is
  // 6, so it may use the pair path. One choice holds for every row.
  const bool pair = mmx && has_pair_path(op) && width % 2 == 0;
  for (int64_t j = tlo; j < thi; ++j) {
    if (!row_ok(j)) continue;
    for (int64_t i = lo; i < hi; ++i) {
      if (!col_ok(i)) continue;
      const uint8_t* s = src ? src->at(int32_t(r.sx + i), int32_t(r.sy + j)) : nullptr;
      const uint8_t* g = bg ? bg->at(int32_t(r.bx + i), int32_t(r.by + j)) : nullptr;
      ref_pixel(op, pair, dst.at(int32_t(r.dx + i), int32_t(r.dy + j)), s, g, q);
    }
  }
}

// Maps the common Rect and Params onto each blit's own argument order, so that one table of cases
// can drive them all.
void run_op(Op op, TestImage& dst, const TestImage& src, const TestImage& bg, const Rect& r,
            const Params& q) {
  CBuffer* d = &dst.buf;
  const CBuffer* s = &src.buf;
  switch (op) {
    case Op::Blend: return BlendRect32(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy);
    case Op::Fade: return FadeRect32(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, q.p);
    case Op::BlendFade: return BlendFadeRect32(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, q.p);
    case Op::Add: return BufAddBlit(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy);
    case Op::Sub: return BufSubBlit(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy);
    case Op::BufAlpha: return BlendBufferAlpha(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, &bg.buf, r.bx, r.by);
    case Op::AddBlend: return AddBlendAlpha(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, &bg.buf, r.bx, r.by);
    case Op::TintCopy: return BufTintCopy(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, q.colour, q.p);
    case Op::TintAlpha: return BufTintAlphaBlit(d, r.dx, r.dy, r.w, r.h, s, r.sx, r.sy, q.colour, q.p);
    case Op::TintBlit:
      // This blit takes the source first and carries the strength in the top byte of the colour.
      // The strength must therefore lie in 0 to 255 and the colour must have an empty top byte.
      return BufTintBlit(s, d, r.dx, r.dy, r.w, r.h, r.sx, r.sy, q.colour | uint32_t(q.p) << 24, 1);
    case Op::Fill: return BufFillRect(d, r.dx, r.dy, r.w, r.h, q.colour);
  }
}

const Op kOps[] = {Op::Blend, Op::Fade, Op::BlendFade, Op::Add, Op::Sub, Op::BufAlpha,
                   Op::AddBlend, Op::TintCopy, Op::TintAlpha, Op::TintBlit, Op::Fill};

// Draws the same request with the real blit and with the reference, then compares the whole pixel
// buffers, so a write outside the clipped rectangle fails as well. A negative bgw makes the
// background as wide as the source.
void check(Op op, int32_t dw, int32_t dh, int32_t sw, int32_t sh, const Rect& r, const Params& q,
           int32_t mmx, unsigned seed, int32_t bgw = -1) {
  std::mt19937 rng(seed);
  int32_t sw_ = mmx;
  // The switch is handed to the destination image only, by address, so sw_ is declared ahead of it
  // and outlives it.
  TestImage dst(dw, dh, 4, &sw_), src(sw, sh), bg(bgw < 0 ? sw : bgw, sh);
  dst.randomise(rng);
  src.randomise(rng);
  bg.randomise(rng);
  // Copied after the random fill, because most formulas read the destination: both runs must start
  // from the same bytes.
  TestImage want(dst);
  const Op ref_op = op == Op::TintBlit ? Op::TintAlpha : op;
  // The source is left out for Fill and the background for operations that do not read it; passing
  // them would make the reference clip against images the blit never sees.
  ref_blit(ref_op, want, op == Op::Fill ? nullptr : &src, reads_bg(op) ? &bg : nullptr, r, q, mmx == 1);
  run_op(op, dst, src, bg, r, q);
  ASSERT_EQ(dst.px, want.px) << name(op) << " mmx " << mmx << " rect " << r.dx << "," << r.dy << " "
                             << r.w << "x" << r.h << " from " << r.sx << "," << r.sy << " p " << q.p;
}

}  // namespace

TEST(Blits, MatchTheirFormulasOnBothPathsAndAllWidths) {
  // Values outside 0 to 255 check that Fade and BlendFade clamp, and 127 to 129 and 254 to 255 sit
  // around the half and full steps. The rectangle below fits all its 40-pixel-wide images even at
  // width 33, so nothing is clipped and w alone decides the path.
  const int32_t opacities[] = {-5, 0, 1, 127, 128, 129, 254, 255, 300};
  unsigned seed = 1;
  for (Op op : kOps)
    for (int32_t mmx : {0, 1})
      for (int32_t w : {1, 2, 3, 4, 5, 7, 8, 9, 16, 31, 33})
        for (int32_t p : opacities) {
          // The tints have no clamp in the reference, and TintBlit has only eight bits for the
          // strength.
          if ((op == Op::TintCopy || op == Op::TintAlpha || op == Op::TintBlit) && (p < 0 || p > 255)) continue;
          Params q{p, 0x00A0307Fu + uint32_t(p)};
          check(op, 40, 6, 40, 6, Rect{3, 1, w, 4, 2, 1, 4, 0}, q, mmx, seed++);
        }
}

TEST(Blits, ClipAgainstDestinationSourceAndBackground) {
  const Rect cases[] = {
      {0, 0, 20, 10, 0, 0, 0, 0},            // exactly the images
      {-10, 0, 30, 5, 0, 0, 0, 0},           // negative origin: 20 columns from source column 10
      {0, -3, 8, 8, 1, 1, 0, 0},             // negative top
      {15, 7, 10, 10, 0, 0, 0, 0},           // partly outside right and bottom
      {20, 0, 4, 4, 0, 0, 0, 0},             // wholly outside right
      {-40, -40, 10, 10, 0, 0, 0, 0},        // wholly outside top-left
      {0, 0, 0, 5, 0, 0, 0, 0},              // zero width
      {0, 0, 5, -1, 0, 0, 0, 0},             // negative height
      {0, 0, -5, 5, 0, 0, 0, 0},             // negative width
      {2, 2, INT32_MAX, INT32_MAX, 0, 0, 0, 0},     // huge sizes
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
      {0, 0, 20, 10, -5, -2, 0, 0},          // source starts left of and above its image
      {0, 0, 20, 10, 10, 4, 0, 0},           // source runs off its right and bottom
      {0, 0, 20, 10, 0, 0, 7, 3},            // background runs off
      {0, 0, 20, 10, 0, 0, -3, -1},          // background starts outside
      {5, 2, 9, 3, INT32_MAX, 0, 0, 0},      // source far outside
  };
  unsigned seed = 1000;
  // The destination is 20 by 10 while source and background are 16 by 8, so even a rectangle of
  // the destination's full size is cut by the source, except for Fill, which has none.
  for (Op op : kOps)
    for (int32_t mmx : {0, 1})
      for (const Rect& r : cases) check(op, 20, 10, 16, 8, r, Params{128, 0x00123456}, mmx, seed++);
}

// The background is 13 pixels wide and the source 6, so stepping the background by the source's
// pitch would go wrong from the second row on. Columns 3 to 8 are read, which lie inside it, and
// the width of 6 lets the pair path run.
TEST(Blits, BackgroundStepsByItsOwnPitch) {
  // A background wider than the source: each row must come from the background's own row.
  for (int32_t mmx : {0, 1})
    for (Op op : {Op::BufAlpha, Op::AddBlend})
      check(op, 12, 5, 6, 5, Rect{0, 0, 6, 5, 0, 0, 3, 0}, Params{}, mmx, 77, 13);
}

// Literal values worked out by hand from the formulas.
TEST(Blits, SpotValues) {
  // Bytes are in memory order: blue, green, red, alpha. These values do not pass through
  // ref_pixel, so an error shared by the reference and the blits would still show here.
  struct Case {
    const char* what;
    Op op;
    int32_t mmx, p;
    uint8_t s[4], d[4], want[4];
  };
  const Case cases[] = {
      {"blend plain", Op::Blend, 0, 0, {200, 0, 0, 128}, {100, 0, 0, 0}, {150, 0, 0, 128}},
      {"blend pair", Op::Blend, 1, 0, {200, 0, 0, 128}, {100, 0, 0, 0}, {150, 0, 0, 64}},
      {"blend plain full", Op::Blend, 0, 0, {0, 0, 0, 255}, {255, 0, 0, 9}, {0, 0, 0, 255}},
      {"blend pair full", Op::Blend, 1, 0, {0, 0, 0, 255}, {255, 0, 0, 0}, {1, 0, 0, 253}},
      {"blend plain a=1", Op::Blend, 0, 0, {10, 30, 20, 1}, {20, 20, 20, 50}, {19, 20, 20, 1}},
      {"blend pair a=1", Op::Blend, 1, 0, {10, 30, 20, 1}, {20, 20, 20, 50}, {20, 20, 20, 50}},
      {"blend plain a=0", Op::Blend, 0, 0, {10, 30, 20, 0}, {20, 20, 20, 50}, {20, 20, 20, 0}},
      {"fade 300 as 255", Op::Fade, 0, 300, {0, 0, 0, 0}, {255, 255, 255, 7}, {0, 0, 0, 7}},
      {"fade -5 as 0", Op::Fade, 0, -5, {0, 0, 0, 0}, {255, 200, 100, 7}, {255, 200, 100, 7}},
      {"fade pair", Op::Fade, 1, 128, {200, 0, 0, 100}, {100, 0, 0, 0}, {150, 0, 0, 50}},
      {"blend-fade 128", Op::BlendFade, 0, 128, {10, 10, 10, 200}, {20, 20, 20, 0}, {16, 16, 16, 100}},
      {"blend-fade 0", Op::BlendFade, 0, 0, {10, 10, 10, 200}, {20, 20, 20, 9}, {20, 20, 20, 0}},
      {"blend-fade 255 pair", Op::BlendFade, 1, 255, {200, 0, 0, 128}, {100, 0, 0, 0}, {150, 0, 0, 64}},
      {"add", Op::Add, 0, 0, {200, 1, 0, 200}, {100, 1, 255, 100}, {255, 2, 255, 100}},
      {"add pair", Op::Add, 1, 0, {200, 1, 0, 200}, {100, 1, 255, 100}, {255, 2, 255, 255}},
      {"sub", Op::Sub, 0, 0, {200, 1, 0, 200}, {100, 3, 255, 100}, {0, 2, 255, 100}},
      {"sub pair", Op::Sub, 1, 0, {200, 1, 0, 200}, {100, 3, 255, 100}, {0, 2, 255, 0}},
      {"tint 128", Op::TintCopy, 0, 128, {100, 100, 100, 77}, {1, 2, 3, 4}, {150, 50, 100, 77}},
      {"tint 255 to black", Op::TintCopy, 0, 255, {200, 200, 200, 5}, {1, 2, 3, 4}, {200, 0, 100, 5}},
  };
  // Worked tint: blue goes from 100 towards 200 at strength 128, 100 + (128 * 100 >> 8) = 150;
  // green goes towards 0 and gives 50; red is already 100 and stays.
  for (const Case& c : cases) {
    int32_t mmx = c.mmx;
    // Two pixels wide, so that the pair path applies when the case turns the switch on.
    TestImage dst(2, 1, 4, &mmx), src(2, 1);
    for (int x = 0; x < 2; ++x)
      for (int k = 0; k < 4; ++k) dst.at(x, 0)[k] = c.d[k], src.at(x, 0)[k] = c.s[k];
    // Colour 0x00C80064: red 0x64, green 0x00, blue 0xC8 (only the tints read it).
    run_op(c.op, dst, src, src, Rect{0, 0, 2, 1, 0, 0, 0, 0}, Params{c.p, 0x00C80064});
    // Looks at the second pixel, the one that would be missed if only the first of a pair were
    // drawn.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dst.at(1, 0)[k], c.want[k]) << c.what << " byte " << k;
  }
}

TEST(Blits, OddWidthTakesThePlainPathWithTheSwitchOn) {
  int32_t on = 1;
  TestImage dst(3, 1, 4, &on), src(3, 1);
  for (int x = 0; x < 3; ++x) dst.set(x, 0, 255, 0, 0, 0), src.set(x, 0, 0, 0, 0, 255);
  BlendRect32(&dst.buf, 0, 0, 3, 1, &src.buf, 0, 0);
  // Tells the paths apart: the plain formula takes 255 all the way to 0, the pair formula would
  // stop at 1.
  EXPECT_EQ(dst.at(0, 0)[0], 0);
  EXPECT_EQ(dst.at(0, 0)[3], 255);
  BlendRect32(&dst.buf, 0, 0, 2, 1, &src.buf, 0, 0);  // even: the pair path, alpha blended too
  EXPECT_EQ(dst.at(0, 0)[0], 0);
}

TEST(Blits, FillWritesTheColourrefBytes) {
  TestImage dst(3, 2);
  // Clipping leaves columns 0 and 1 of row 1 only: the rectangle starts one column left of the
  // image and runs past its bottom. Column 2 and row 0 must stay as they were.
  BufFillRect(&dst.buf, -1, 1, 3, 5, 0x00FF8000);  // red 0x00, green 0x80, blue 0xFF
  const uint8_t want[4] = {0xFF, 0x80, 0x00, 0};
  for (int x = 0; x < 2; ++x)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(dst.at(x, 1)[k], want[k]);
  EXPECT_EQ(dst.at(2, 1)[0], 0);
  EXPECT_EQ(dst.at(0, 0)[0], 0);
}

TEST(Blits, TableCrossFadeKeepsEqualBytesAndLooksUpTheRest) {
  std::vector<uint8_t> table(65536);
  // For equal bytes v the entry is 7v + 3 modulo 256, which never equals v because 6v + 3 is odd.
  // Looking up equal bytes instead of keeping them is therefore always noticed.
  for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
  std::mt19937 rng(5);
  const int32_t wb = 37, rows = 3;
  // The row width of 37 bytes is no multiple of 4 and each buffer has its own pitch: 40, 38 and
  // 40. The spare bytes at the end of a and b cover the check below, which reads up to x = 39 in
  // the last row; for b that is index 115 of 116.
  std::vector<uint8_t> a(wb * rows + 11), b(wb * rows + 5), out(40 * rows, 0xEE);
  // With only four values, about a quarter of the byte pairs are equal, so both the kept and the
  // looked-up case occur often.
  for (auto& v : a) v = rng() % 4;
  for (auto& v : b) v = rng() % 4;
  BufBlendLut(a.data(), b.data(), out.data(), wb, rows, wb + 3, wb + 1, 40, table.data());
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint8_t fa = a[y * (wb + 3) + x], fb = b[y * (wb + 1) + x];
      // The first image picks the table's row and the second its column. Bytes from wb to the
      // pitch must still hold the 0xEE filler.
      const uint8_t want = x >= wb ? 0xEE : fa == fb ? fa : table[fa * 256 + fb];
      ASSERT_EQ(out[y * 40 + x], want) << x << "," << y;
    }
}

TEST(Blits, CrossFadeWithABlendSliceMatchesTheTableOnAFullScreen) {
  // A whole screen is large enough for the computed path; its bytes must be the table's.
  const int32_t wb = 1280 * 4, rows = 720;
  std::mt19937 rng(8);
  std::vector<uint8_t> a(size_t(wb) * rows), b(a.size()), out(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = uint8_t(rng());
    // Every fifth byte is equal in both images, which mixes kept bytes in among the blended ones.
    b[i] = i % 5 == 0 ? a[i] : uint8_t(rng());
  }
  std::vector<uint8_t> table(65536);
  for (int alpha : {0, 1, 64, 128, 200, 254, 255}) {
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d)
        table[s * 256 + d] = uint8_t(std::min(255, ((s * (alpha + 1)) >> 8) + ((d * (256 - alpha)) >> 8)));
    for (bool tampered : {false, true}) {
      // A single changed entry must be honoured, so the table cannot be taken for a slice from a
      // few samples. The pair (3, 250) turns up about 45 times in the 3.7 million random bytes.
      if (tampered) table[3 * 256 + 250] ^= 1;  // no longer a slice: looked up as it stands
      BufBlendLut(a.data(), b.data(), out.data(), wb, rows, wb, wb, wb, table.data());
      for (size_t i = 0; i < out.size(); ++i) {
        // Equal bytes win over the table, and the two can differ: at alpha 128 the entry for 1 and
        // 1 is (129 >> 8) + (128 >> 8) = 0, yet the byte stays 1.
        const uint8_t want = a[i] == b[i] ? a[i] : table[a[i] * 256 + b[i]];
        ASSERT_EQ(out[i], want) << "alpha " << alpha << " at " << i << (tampered ? " tampered" : "");
      }
      if (tampered) table[3 * 256 + 250] ^= 1;
    }
  }
}

TEST(Blits, AWrappedBlendIsItsFourPiecesBlittedApart) {
  // The reference: each piece of the wrapped source a blit of its own, as the overlay drew it.
  auto pieces = [](CBuffer* dst, const CBuffer* src, int32_t sx, int32_t sy, int32_t p) {
    const int32_t w = dst->Width(), h = dst->Height();
    // The part before the source's right and bottom edges; the rest starts again at column or row
    // 0. For 40 by 12 out of 53 by 17 at (14, 16) this gives 39 and 1, so the four pieces are
    // 39x1, 1x1, 39x11 and 1x11.
    const int32_t w1 = std::min(w, src->Width() - sx), h1 = std::min(h, src->Height() - sy);
    BlendFadeRect32(dst, 0, 0, w1, h1, src, sx, sy, p);
    if (w1 < w) BlendFadeRect32(dst, w1, 0, w - w1, h1, src, 0, sy, p);
    if (h1 < h) {
      BlendFadeRect32(dst, 0, h1, w1, h - h1, src, sx, 0, p);
      if (w1 < w) BlendFadeRect32(dst, w1, h1, w - w1, h - h1, src, 0, 0, p);
    }
  };
  struct Case {
    int32_t w, h, sw, sh, sx, sy;
  };
  // Odd widths put the two pieces of a row on different formulas; the corners wrap one column
  // or one row only.
  const Case cases[] = {
      {40, 12, 40, 12, 0, 0},   {40, 12, 40, 12, 6, 5},  {40, 12, 40, 12, 39, 11}, {40, 12, 53, 17, 13, 0},
      {40, 12, 53, 17, 14, 16}, {39, 11, 39, 11, 7, 3},  {39, 11, 44, 20, 8, 19},  {39, 11, 44, 20, 43, 0},
      {1, 1, 3, 2, 2, 1},       {1280, 720, 1280, 720, 642, 301},               {1280, 720, 1283, 725, 1281, 724},
  };
  unsigned seed = 5000;
  // Each piece picks its path by its own width: 39 columns from a 39-wide source at column 7 split
  // into 32 and 7, so with the switch on one row uses the pair formula first and the plain one
  // after it.
  for (const Case& c : cases)
    for (int32_t mmx : {0, 1})
      for (int32_t p : {-3, 0, 1, 128, 254, 255, 400}) {
        // The screen-sized cases once at full and once at part opacity.
        if (c.w * c.h > 10000 && p != 128 && p != 255) continue;
        std::mt19937 rng(seed++);
        TestImage dst(c.w, c.h, 4, &mmx), src(c.sw, c.sh);
        dst.randomise(rng);
        src.randomise(rng);
        // All three start from the destination's bytes before any blend, since each blend reads
        // what is already there.
        TestImage want(dst), copied(dst), copy(c.w, c.h);
        pieces(&want.buf, &src.buf, c.sx, c.sy, p);
        EXPECT_TRUE(BlendFadeWrapped32(&dst.buf, &src.buf, c.sx, c.sy, p));
        ASSERT_EQ(dst.px, want.px) << c.w << "x" << c.h << " from " << c.sw << "x" << c.sh << " at " << c.sx << ","
                                   << c.sy << " mmx " << mmx << " p " << p;
        // With a copy: the same blend, and the copy holds every finished row.
        BlendFadeWrapped32(&copied.buf, &src.buf, c.sx, c.sy, p, &copy.buf);
        ASSERT_EQ(copied.px, want.px);
        ASSERT_EQ(copy.px, want.px);
      }
}

TEST(Blits, AWrappedBlendNeedsASourceThatCoversTheDestinationAndACopyOfItsSize) {
  int32_t mmx = 1;
  std::mt19937 rng(9);
  // Each source falls short of the 20 by 10 destination by a single column or a single row.
  TestImage dst(20, 10, 4, &mmx), small(19, 10), short_(20, 9);
  dst.randomise(rng);
  small.randomise(rng);
  short_.randomise(rng);
  const std::vector<uint8_t> before = dst.px;
  EXPECT_FALSE(BlendFadeWrapped32(&dst.buf, &small.buf, 0, 0, 255));
  EXPECT_FALSE(BlendFadeWrapped32(&dst.buf, &short_.buf, 0, 0, 255));
  TestImage big(30, 15), narrow_copy(19, 10);
  big.randomise(rng);
  // The start must lie inside the source: 30 is one past the last column of the 30-wide image, and
  // -1 is one row above it.
  EXPECT_FALSE(BlendFadeWrapped32(&dst.buf, &big.buf, 30, 0, 255));
  EXPECT_FALSE(BlendFadeWrapped32(&dst.buf, &big.buf, 0, -1, 255));
  // A copy that could not hold the rows: nothing is drawn, nothing is copied.
  EXPECT_FALSE(BlendFadeWrapped32(&dst.buf, &big.buf, 0, 0, 255, &narrow_copy.buf));
  // One comparison covers all five refused calls: none of them may have drawn even part of the
  // blend.
  EXPECT_EQ(dst.px, before);
}
