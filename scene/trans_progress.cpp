/*
 * Turns clock ticks into a limited transition count, working in 64 bits so that the product with
 * the scale cannot overflow.
 */
#include "scene/trans_progress.h"

namespace {
uint64_t elapsed_ms(uint32_t now, uint32_t start) {
  // Unsigned subtraction survives the wrap: start 0xFFFFFFF0 and now 0x10 give 32. Differences
  // from 2^31 up read as negative and count as 0.
  const uint32_t d = now - start;
  return static_cast<int32_t>(d) < 0 ? 0 : d;
}

uint64_t duration_ms(int32_t duration) { return duration > 0 ? uint64_t(duration) : uint64_t(kDefaultTransDuration); }
}  // namespace

int32_t TransProgress(uint32_t now, uint32_t start, int32_t duration, int32_t scale) {
  if (scale <= 0) return 0;
  const uint64_t p = elapsed_ms(now, start) * uint64_t(scale) / duration_ms(duration);
  return p >= uint64_t(scale) ? scale : static_cast<int32_t>(p);
}

int32_t TransTwoPhaseProgress(uint32_t now, uint32_t start, int32_t duration) {
  const uint64_t p = 2 * (elapsed_ms(now, start) * 512 / duration_ms(duration));
  return p >= 512 ? 512 : static_cast<int32_t>(p);
}

float TwoPhaseAmount(int32_t p, bool* on_new) {
  p = p < 0 ? 0 : p > 512 ? 512 : p;
  const bool second = p >= 256;
  if (on_new) *on_new = second;
  return float(second ? 512 - p : p) / 256.0f;
}
