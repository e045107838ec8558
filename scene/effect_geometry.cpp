/*
 * Works out where the quake and zoom effects place the picture or a sprite at a given step; it
 * draws nothing and keeps no state. The quake functions return offsets whose signs change from
 * step to step. Both zoom functions take their strength from zoom_amount, so screen and sprite
 * swing out and back together for the same code and step.
 */
#include "scene/effect_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The zoom's swing: out for the first half of the steps, back for the second.
int32_t zoom_amount(int32_t step) { return step < 8 ? step : kZoomSteps - step; }

}  // namespace

// The amplitude shrinks evenly and reaches 0 at step == count. With both amplitudes 20, count 10
// and step 5, 10 is left, and 5 % 4 = 1 gives {10, -10}.
EffectOffset QuakeOffset(int32_t x_amp, int32_t y_amp, int32_t count, int32_t step) {
  if (count <= 0) return {};
  const int32_t xr = static_cast<int32_t>(double(x_amp) - double(x_amp) / count * step);
  const int32_t yr = static_cast<int32_t>(double(y_amp) - double(y_amp) / count * step);
  const int32_t q = step % 4;
  // Which axis turns first follows the larger amplitude.
  if (y_amp <= x_amp) {
    // Here x changes sign at every step and y at every second one; the switch below swaps these
    // roles.
    switch (q) {
      case 0: return {-xr, -yr};
      case 1: return {xr, -yr};
      case 2: return {-xr, yr};
      default: return {xr, yr};
    }
  }
  switch (q) {
    case 0: return {-xr, -yr};
    case 1: return {-xr, yr};
    case 2: return {xr, -yr};
    default: return {xr, yr};
  }
}

// Four successive shown frames take the same offset through all its sign pairs.
EffectOffset QuakeTurn(EffectOffset d, int32_t nth_shown) {
  switch (nth_shown % 4) {
    case 0: return d;
    case 1: return {d.dx, -d.dy};
    case 2: return {-d.dx, d.dy};
    default: return {-d.dx, -d.dy};
  }
}

EffectOffset ClampZoomQuake(EffectOffset d) {
  // The limits are one less than half of 1280 by 720.
  return {std::clamp(d.dx, -639, 639), std::clamp(d.dy, -359, 359)};
}

ZoomScreenGeometry ZoomScreenAt(char code, int32_t step) {
  const int32_t a = zoom_amount(step);
  // 80 and 45 keep the 16:9 shape. At strength 4, H is 320, V 180 and r 90; code '6' then has a
  // band of 180 rows above a picture squeezed into 540, read from columns 160 to 1119.
  const int32_t H = a * 80, V = a * 45, r = V / 2;
  ZoomScreenGeometry g;
  g.dst = {0, 0, 1280, 720};
  switch (code) {
    case '6':
      g.band = true;
      g.band_rect = {0, 0, 1280, V};
      g.dst = {0, V, 1280, 720 - V};
      g.src = {H / 2, 0, 1280 - H, 720};
      break;
    case '7':
      g.band = true;
      g.band_rect = {0, 720 - V, 1280, V};
      g.dst = {0, 0, 1280, 720 - V};
      g.src = {H / 2, 0, 1280 - H, 720};
      break;
    case '8':
      g.band = true;
      g.band_rect = {1280 - H, 0, H, 720};
      g.dst = {0, 0, 1280 - H, 720};
      g.src = {0, r, 1280, 720 - V};
      break;
    case '9':
      g.band = true;
      g.band_rect = {0, 0, H, 720};
      g.dst = {H, 0, 1280 - H, 720};
      g.src = {0, r, 1280, 720 - V};
      break;
    // The codes from here on have no band: a cropped source is stretched over the full screen, so
    // the edge that is not cropped stays in place.
    case ':': g.src = {0, r, 1280, 720 - r}; break;
    case ';': g.src = {0, 0, 1280, 720 - r}; break;
    case '<': g.src = {0, 0, 1280 - H, 720}; break;
    default: g.src = {H / 2, 0, 1280 - H / 2, 720}; break;  // '='
  }
  return g;
}

EffectRect ZoomSpriteAt(char code, int32_t step, const EffectRect& vis) {
  const int32_t a = zoom_amount(step);
  const int32_t L = vis.x, T = vis.y, W = vis.w, Ht = vis.h;
  // At full strength 8, v and c are half the sprite's size. For W 400 at strength 4, v is 100, and
  // code '6' widens the sprite to 600 from L - 100, which keeps it centred; its top drops by c
  // while the bottom stays.
  const int32_t v = a * (W / 2) / 8, c = a * (Ht / 2) / 8;
  switch (code) {
    case '6': return {L - v, T + c, W + W * a / 8, Ht - c};
    case '7': return {L - v, T, W + W * a / 8, Ht - c};
    case '8': return {L, T - c, W - v, Ht + Ht * a / 8};
    case '9': return {L + v, T - c, W - v, Ht + Ht * a / 8};
    case ':': return {L, T - c, W, Ht + c};
    case ';': return {L, T, W, Ht + c};
    case '<': return {L, T, W + v, Ht};
    default: return {L - v, T, W + v, Ht};  // '=': from L - v to the right edge
  }
}
