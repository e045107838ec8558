// The geometric wipes about the screen centre: the circle, the scattering discs and the clocks.
#include <cmath>
#include <vector>

#include "gfx/buffer.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"
#include "scene/trans_tables.h"

using trans::clamp_progress;
using trans::max32;
using trans::min32;
using trans::usable32;

namespace {
constexpr int32_t kCentreX = 640;
constexpr int32_t kCentreY = 360;
constexpr int32_t kScreenRows = 720;
// Any radius from here on covers every row of the screen whole, so larger ones draw the same.
constexpr int32_t kMaxRadius = 2048;

// The midpoint circle of radius r about row 0: `span(dy, half)` for each row the algorithm
// writes, in its order (row dy from the centre, columns -half .. half - 1).
template <typename Span>
void midpoint_rows(int32_t r, Span span) {
  int32_t x = r, y = 0, e = r;
  while (x >= y) {
    span(y, x);
    span(-y, x);
    span(x, y);
    span(-x, y);
    e -= 2 * y + 1;
    ++y;
    if (e < 0) {
      e += 2 * (x - 1);
      --x;
    }
  }
}

// One row of `target`: columns [from, to) copied from `src` at the same place.
void copy_span(CBuffer* target, const CBuffer* src, int32_t row, int32_t from, int32_t to) {
  if (to > from) CopyRect32(src, target, from, row, to - from, 1, from, row);
}
}  // namespace

void TransCircleWipe(int32_t r, CBuffer* target, const CBuffer* inside, const CBuffer* outside) {
  if (r < 0 || !usable32(target) || !usable32(inside) || !usable32(outside)) return;
  if (r > kMaxRadius) r = kMaxRadius;
  // Every write covers its whole row, so only the last half-width given to a row shows.
  int32_t half[kScreenRows];
  for (int32_t& h : half) h = -1;
  midpoint_rows(r, [&](int32_t dy, int32_t hw) {
    const int32_t row = kCentreY + dy;
    if (row >= 0 && row < kScreenRows) half[row] = hw;
  });
  const int32_t rows = min32(kScreenRows, target->Height());
  const int32_t W = target->Width();
  for (int32_t row = 0; row < rows; ++row) {
    if (half[row] < 0) continue;
    const int32_t a = max32(0, min32(W, kCentreX - half[row]));
    const int32_t b = max32(a, min32(W, kCentreX + half[row]));
    copy_span(target, outside, row, 0, a);
    copy_span(target, inside, row, a, b);
    copy_span(target, outside, row, b, W);
  }
}

void TransMultiCircleWipe(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  x = clamp_progress(x);
  const int32_t r = static_cast<int32_t>((1.0f - x) * 9.0f);
  // The copied spans of one disc: rows -r..r, each the widest span the algorithm gives it.
  std::vector<int32_t> half(size_t(2 * r + 1), 0);
  midpoint_rows(r, [&](int32_t dy, int32_t hw) {
    int32_t& h = half[size_t(dy + r)];
    if (hw > h) h = hw;
  });
  const int64_t W = target->Width(), H = target->Height();
  for (const ParticlePath& p : g_aParticlePaths) {
    const int32_t sx = static_cast<int32_t>(W * p.x0 / 800), sy = static_cast<int32_t>(H * p.y0 / 600);
    const int32_t ex = static_cast<int32_t>(W * p.x1 / 800), ey = static_cast<int32_t>(H * p.y1 / 600);
    const int32_t dx = sx - static_cast<int32_t>(x * float(sx - ex));
    const int32_t dy = sy - static_cast<int32_t>(x * float(sy - ey));
    for (int32_t k = -r; k <= r; ++k) {
      const int32_t hw = half[size_t(k + r)];
      if (hw > 0) CopyRect32(source, target, dx - hw, dy + k, 2 * hw, 1, sx - hw, sy + k);
    }
  }
}

namespace {
// Quarters in sweep order from 12 o'clock: top-right, bottom-right, bottom-left, top-left.
// A quarter whose sweep starts on a vertical ray (12 or 6 o'clock) first runs its border point
// along a horizontal half-edge; the others start on a horizontal ray and run along a vertical one.
void sweep_quarter(CBuffer* target, const CBuffer* new_pic, const CBuffer* old_pic, int q, float phi) {
  const bool lower = q == 1 || q == 2;
  const bool right = q == 0 || q == 1;
  const bool from_vertical = q == 0 || q == 2;
  const int32_t W = target->Width();
  // The border point as offsets from the centre (horizontal X, vertical Y), moving at 640 / 45
  // pixels per degree along a horizontal half-edge and 360 / 45 along a vertical one.
  double X, Y;
  if (phi <= 0.0f) {
    X = 0;
    Y = from_vertical ? 360 : 0;
  } else if (from_vertical) {
    if (phi <= 45.0f) {
      X = 640.0 * phi / 45.0;
      Y = 360.0;
    } else {
      X = 640.0;
      Y = 360.0 - 8.0 * (phi - 45.0f);
    }
  } else {
    if (phi <= 45.0f) {
      X = 640.0;
      Y = 8.0 * phi;
    } else {
      X = 640.0 - 640.0 * (phi - 45.0f) / 45.0;
      Y = 360.0;
    }
  }
  const bool whole = phi >= 90.0f;
  for (int32_t j = 0; j < 360; ++j) {
    const int32_t row = lower ? 360 + j : 359 - j;
    // The column (offset from the centre) where the boundary crosses this row.
    int32_t c;
    if (whole) {
      c = from_vertical ? 640 : 0;
    } else if (Y <= 0.0) {
      c = 640;  // not started: a boundary on the horizontal ray crosses no row
    } else {
      const double u = X * double(j) / Y;
      c = u >= 640.0 ? 640 : static_cast<int32_t>(u);
    }
    // Offsets [0, c) lie between the starting ray and the boundary in the quarters that start
    // on a vertical ray; in the others it is [c, 640).
    const int32_t new_from = from_vertical ? 0 : c, new_to = from_vertical ? c : 640;
    const int32_t old_from = from_vertical ? c : 0, old_to = from_vertical ? 640 : c;
    auto cols = [&](int32_t a, int32_t b, const CBuffer* src) {
      if (b <= a) return;
      // Offsets a..b-1 become columns 640 + a .. (right) or 639 - (b - 1) .. 639 - a (left).
      int32_t from = right ? kCentreX + a : kCentreX - b;
      int32_t to = right ? kCentreX + b : kCentreX - a;
      from = max32(0, min32(from, W));
      to = max32(from, min32(to, W));
      copy_span(target, src, row, from, to);
    };
    cols(new_from, new_to, new_pic);
    cols(old_from, old_to, old_pic);
  }
}
}  // namespace

void TransClockWipe(CBuffer* target, const CBuffer* new_pic, const CBuffer* old_pic, float x) {
  if (!usable32(target) || !usable32(new_pic) || !usable32(old_pic)) return;
  const float angle = 360.0f * clamp_progress(x);
  for (int q = 0; q < 4; ++q) {
    float phi = angle - 90.0f * float(q);
    phi = phi < 0.0f ? 0.0f : phi > 90.0f ? 90.0f : phi;
    sweep_quarter(target, new_pic, old_pic, q, phi);
  }
}

void TransQuadClockWipe(CBuffer* target, const CBuffer* new_pic, const CBuffer* old_pic, float x) {
  if (!usable32(target) || !usable32(new_pic) || !usable32(old_pic)) return;
  const float phi = 90.0f * clamp_progress(x);
  for (int q = 0; q < 4; ++q) sweep_quarter(target, new_pic, old_pic, q, phi);
}
