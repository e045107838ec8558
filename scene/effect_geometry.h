// Where the frame-stepped screen effects put the picture at each step: the quake's decaying
// offsets, the whole-picture zoom's band and rectangles, the sprite zoom's rectangle. Pure
// functions of the step, so the drawing and the tests share them.
#pragma once
#include <cstdint>

struct EffectOffset {
  int32_t dx = 0, dy = 0;
};

// The quake's offset at step s of `count` steps with amplitudes x_amp and y_amp: the amplitude
// left (x_amp - x_amp / count * s, truncated) with the sign of the step's quadrant. Count <= 0
// gives no offset.
EffectOffset QuakeOffset(int32_t x_amp, int32_t y_amp, int32_t count, int32_t step);
// The mode-1 quake turns the offset for each shown sprite in turn (counting from 0).
EffectOffset QuakeTurn(EffectOffset d, int32_t nth_shown);
// The zoom quake reads a crop of the picture that this offset leaves: its amplitudes are kept
// below half the screen so the crop never empties.
EffectOffset ClampZoomQuake(EffectOffset d);

struct EffectRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// The zoom codes '6' to '=' of the zoom types 54 to 61.
constexpr char kFirstZoomCode = '6';
constexpr int32_t kZoomSteps = 16;

struct ZoomScreenGeometry {
  bool band = false;  // a black band is filled first
  EffectRect band_rect, dst, src;
};
// The whole-picture zoom at step s (0 to 15) for a code.
ZoomScreenGeometry ZoomScreenAt(char code, int32_t step);
// The destination of one sprite's visible rectangle at step s for a code.
EffectRect ZoomSpriteAt(char code, int32_t step, const EffectRect& visible);
