// The picture operations behind the screen transitions: each call draws one frame of a
// transition into its target from the picture being left (old), the picture arriving (new) and
// a progress x (0..1; values outside are taken as the nearest end, NaN as 0). Argument orders are
// the engine's own and differ between primitives; the sources are never written.
//
// The pictures are 1280 x 720 screens. The operations centred on the screen (circle, clocks)
// keep that centre whatever the size; all of them clip to every buffer they touch, so no size or
// progress reaches outside the target or reads outside a source.
#pragma once
#include <cstdint>

class CBuffer;

// target := old, then new over it at opacity trunc(x * 256) (256 acts as 255).
void TransBlendOver(const CBuffer* old_pic, CBuffer* target, const CBuffer* new_pic, float x);
// Per-pixel cross-fade steered by an 8-bit rule mask (one byte per pixel, low values change
// first); f = trunc(x * 512). Without a usable 8-bit mask it is the cross-fade at x.
void TransRuleWipe(const CBuffer* new_pic, const CBuffer* old_pic, CBuffer* target,
                   const CBuffer* mask, float x);
// The disc of radius r about (640, 360) shows `inside`, the rest of each row it reaches shows
// `outside`; rows it does not reach are left alone. A negative radius draws nothing.
void TransCircleWipe(int32_t r, CBuffer* target, const CBuffer* inside, const CBuffer* outside);
// 1,024 discs of `source` leaving their grid points for their end points while they shrink.
void TransMultiCircleWipe(CBuffer* target, const CBuffer* source, float x);
// Each quarter of the screen swept clockwise by 90 * x degrees about the centre.
void TransQuadClockWipe(CBuffer* target, const CBuffer* new_pic, const CBuffer* old_pic, float x);
// One clockwise sweep of 360 * x degrees about the centre from 12 o'clock.
void TransClockWipe(CBuffer* target, const CBuffer* new_pic, const CBuffer* old_pic, float x);
// Half-blended bands of `first` growing from the top and bottom (V) or left and right (H) edges
// over `second`, until `first` is whole.
void TransSplitV(const CBuffer* first, CBuffer* target, const CBuffer* second, float x);
void TransSplitH(const CBuffer* first, CBuffer* target, const CBuffer* second, float x);
// 4 x 4-pixel cells switch from `second` to `first` in 16 steps (B, G, R; alpha kept).
void TransPatternDissolve(CBuffer* target, const CBuffer* first, const CBuffer* second, float x);
// Square blocks (8..40 pixels) of their average colour; alpha kept.
void TransMosaic(CBuffer* target, const CBuffer* source, float x);
// Horizontal box blur of radius trunc(x * 320); alpha 0. Radius 0 or 1 copies the source.
void TransBlurSmear(CBuffer* target, const CBuffer* source, float x);
// Rows shifted sideways along a sine whose phase moves on by 0.1 each frame.
void TransWave(CBuffer* target, const CBuffer* source, float x);
// The source squeezed between black bars: vertically (V) or horizontally (H).
void TransSqueezeV(CBuffer* target, const CBuffer* source, float x);
void TransSqueezeH(const CBuffer* source, CBuffer* target, float x);
// Rows (H) or columns (V) cut into runs of random length, each of its average colour (alpha 0).
// The run lengths come from EngineRand.
void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x);
void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x);

// The process-wide phase of TransWave (radians, 0..2 pi); it lives for the whole run.
extern float g_fTransWavePhase;
