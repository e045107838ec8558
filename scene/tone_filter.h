// Colour tones applied once to a sprite's decoded pixels, and the two rectangle filters of the
// dimming and the gauges.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CBuffer;
struct CSprite;

// The scene's tone: 0 none, 1 grey, 2 sepia, 3 warm, 4 blue, 5 negative, 6 pink, 7 green, 8 red.
extern int32_t g_nToneType;

// In place on `rows` rows of `width` pixels from the view's pixels, stepping by its pitch.
void ToneGray(CBuffer* view, int32_t rows, int32_t width);
void ToneSepia(CBuffer* view, int32_t rows, int32_t width);
void ToneWarm(CBuffer* view, int32_t rows, int32_t width);
void ToneBlue(CBuffer* view, int32_t rows, int32_t width);
void ToneNegative(CBuffer* view, int32_t rows, int32_t width);
void TonePink(CBuffer* view, int32_t rows, int32_t width);
void ToneGreen(CBuffer* view, int32_t rows, int32_t width);
void ToneRed(CBuffer* view, int32_t rows, int32_t width);
// The routine of a tone type (1 and anything outside 2..8: grey).
void ApplyTone(CBuffer* view, int32_t rows, int32_t width, int32_t type);

void ApplyToneToFrames(CSprite* spr, int32_t type);
void ApplyToneToAnimFrames(CSprite* spr, int32_t type);
// Nothing for an unnamed or system sprite, or for kinds 8 and -8.
void ApplyToneFilter(CSprite* spr, int32_t type);
// Every sprite of the table, background included.
void ApplyToneAll(int32_t type);

// Over two 1280 x 720 x 32 arrays (inclusive rectangle, clipped): dst = src + (dR, dG, dB),
// limited to 0..255. dst may be src.
void TintRect(const RECT& rect, uint8_t* dst, const uint8_t* src, int32_t dR, int32_t dG, int32_t dB);
// Percentage 0 fills with (R, G, B) and alpha 0; otherwise adds the percentage of the colour
// (or, negative, of its complement). Rectangle row y is screen row 719 - y; rows off the screen
// are left out.
void FillOrBlendRect(const RECT& rect, int32_t r, int32_t percent, uint8_t* dst, const uint8_t* src,
                     int32_t g, int32_t b);
