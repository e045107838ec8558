// The plain forms of the transition pictures, kept to check the fast ones against.
#pragma once
#include <cstdint>

class CBuffer;

namespace ref {
void Mosaic(CBuffer* target, const CBuffer* source, float x);
void BlurSmear(CBuffer* target, const CBuffer* source, float x);
void RandomSmearH(CBuffer* target, const CBuffer* source, float x);
void RandomSmearV(const CBuffer* source, CBuffer* target, float x);
void StretchBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const CBuffer* src, int32_t sx,
                 int32_t sy, int32_t sw, int32_t sh, int alpha_flag);
void RotateZoom(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const CBuffer* src, int32_t sx,
                int32_t sy, int32_t sw, int32_t sh, double degrees);
void RuleWipe(const CBuffer* new_pic, const CBuffer* old_pic, CBuffer* target, const CBuffer* mask, float x);
}  // namespace ref
