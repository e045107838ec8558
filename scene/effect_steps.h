// The step drawers of the sprite effects: each draws one refresh of an effect. The sprite
// steps redraw the normal sprites (the shown sprites with system flag 0, in index order) with
// the effect's sprite moved, faded, doubled or turned, and the weather over them; the screen
// steps shift, shake, zoom or wipe the whole picture.
#pragma once
#include <cstdint>

class CBuffer;

// Onto the display: the normal sprites, `sprite` at (x0 + dx * n / d, y0 + dy * n / d) at alpha.
void DrawSpritesMoveStep(int32_t sprite, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t alpha, int64_t n,
                         int64_t d);
// Onto the display: the normal sprites, `sprite` twice, at (x + d, y) and (x - d, y), at alpha.
void DrawSpritesShakeStep(int32_t sprite, int32_t x, int32_t y, int32_t d, int32_t alpha);
// Onto the display: the normal sprites, each that owns a slide n / d of the way along it.
void DrawSpritesSlideStep(int64_t n, int64_t d, int32_t alpha);
// Into the composition screen: the normal sprites, `sprite` at (x + dx, y + dy), kept there.
void DrawSpritesOffsetStep(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t dy);
// The slides' end: sprites of a hiding slide are hidden, then the normal sprites go into the
// composition screen, each that owns a slide at its end point, kept there.
void FinishSpriteSlides();
// Onto the display: the normal sprites, `sprite` (kind 24 or 32) turned about (cx, cy) by the
// step (1 to 255 of a half turn), against the clock for direction 0.
void DrawSpriteRotateStep(int32_t sprite, int32_t cx, int32_t cy, int32_t direction, int32_t step);

// The whole picture (sprite -1) or one sprite offset by (dx, dy): every shown sprite on black
// in the composition screen, copied to the display.
void ShiftScreen(int32_t sprite, int32_t dx, int32_t dy);
void ResetScreenShift();
// Step s of a quake of `count` steps: mode 0 moves every sprite alike, mode 1 turns the offset
// from one shown sprite to the next.
void QuakeScreenStep(int32_t sprite, int32_t x_amp, int32_t y_amp, int32_t count, int32_t mode, int32_t step);
// The quake that crops and stretches the still picture instead of moving it.
void ZoomQuakeStep(int32_t sprite, int32_t x_amp, int32_t y_amp, int32_t count, int32_t step);
// Step s (0 to 15) of the zoom of one code, the whole picture from the scene screen (-1) or one
// sprite.
void ZoomStep(int32_t sprite, char code, int32_t step);
// Step s (0 to 16) of the slanted wipe from the scene view onto the display view.
void SlantWipeStep(CBuffer* display, const CBuffer* scene, int32_t step);
