// The distorting transitions: the sine wave of rows and the squeezes between black bars.
#include <cmath>
#include <cstring>

#include "gfx/blit.h"
#include "gfx/scale.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"

using trans::clamp_progress;
using trans::min32;
using trans::usable32;

// Phase of row 0 in radians, kept between calls so that the wave travels from one frame to the
// next.
float g_fTransWavePhase = 0.0f;

namespace {
constexpr float kTwoPi = 6.2831855f;

// Row `y` of the target from the same row of the source moved right by `shift` pixels (left when
// negative); what the source does not cover becomes 0.
void shift_row(CBuffer* target, const CBuffer* source, int32_t y, int32_t shift) {
  uint8_t* d = target->At(0, y);
  const uint8_t* s = source->At(0, y);
  // 64-bit, so that SW + shift cannot overflow on a large shift.
  const int64_t W = target->Width(), SW = source->Width();
  // Target columns [from, to) read source column c - shift.
  int64_t from = shift > 0 ? shift : 0;
  int64_t to = W;
  // With W = SW = 1280, shift 100 fills columns 100..1279 from source 0..1179, and shift -100
  // fills 0..1179 from source 100..1279. Shift 2000 ends with from = to = 1280, a row of zeros.
  if (to > SW + shift) to = SW + shift;
  if (from > W) from = W;
  if (to < from) to = from;
  std::memset(d, 0, size_t(from) * 4);
  if (to > from) std::memcpy(d + from * 4, s + (from - shift) * 4, size_t(to - from) * 4);
  std::memset(d + to * 4, 0, size_t(W - to) * 4);
}
}  // namespace

void TransWave(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  x = clamp_progress(x);
  // The picture is copied unshifted here and the phase does not advance.
  if (x == 0.0f) {
    CopyRect32(source, target, 0, 0, target->Width(), target->Height(), 0, 0);
    return;
  }
  const float amplitude = x * 1280.0f;
  // Where the target is taller than the source, its remaining rows keep their content.
  const int32_t h = min32(target->Height(), source->Height());
  float phase = g_fTransWavePhase;
  for (int32_t y = 0; y < h; ++y) {
    shift_row(target, source, y, trans::trunc_limited(double(amplitude) * std::sin(double(phase))));
    phase += 0.05f;
  }
  // 0.1 is the phase of two rows, so the wave climbs two rows per call; counted from 0, it
  // restarts after 63 calls.
  g_fTransWavePhase += 0.1f;
  if (g_fTransWavePhase > kTwoPi) g_fTransWavePhase = 0.0f;
}

void TransSqueezeV(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  x = clamp_progress(x);
  const int32_t W = target->Width(), H = target->Height();
  if (x == 0.0f) return CopyRect32(source, target, 0, 0, W, H, 0, 0);
  if (x == 1.0f) return BufFillRect(target, 0, 0, W, H, 0);
  // For x = 0.5, H = 720 and SW = 1280, b is 180 and c is 320: source columns 320..959, at full
  // height, are squashed into the middle 360 rows.
  const int32_t b = static_cast<int32_t>(double(x) * H * 0.5);
  const int32_t SW = source->Width();
  const int32_t c = static_cast<int32_t>(double(x) * SW * 0.5);
  BufFillRect(target, 0, 0, W, b, 0);
  BufFillRect(target, 0, H - b, W, b, 0);
  BufStretchBlit(target, 0, b, W, H - 2 * b, source, c, 0, SW - 2 * c, source->Height(), 1);
}

// Takes the source first, unlike TransSqueezeV; two non-const buffers passed in the other order
// still compile.
void TransSqueezeH(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  x = clamp_progress(x);
  const int32_t W = target->Width(), H = target->Height();
  if (x == 0.0f) return CopyRect32(source, target, 0, 0, W, H, 0, 0);
  if (x == 1.0f) return BufFillRect(target, 0, 0, W, H, 0);
  const int32_t d = static_cast<int32_t>(double(x) * W * 0.5);
  const int32_t SH = source->Height();
  const int32_t b = static_cast<int32_t>(double(x) * SH * 0.5);
  BufFillRect(target, 0, 0, d, H, 0);
  BufFillRect(target, W - d, 0, d, H, 0);
  BufStretchBlit(target, d, 0, W - 2 * d, H, source, 0, b, source->Width(), SH - 2 * b, 1);
}
