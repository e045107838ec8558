// Progress of the timed transitions from the one time source: elapsed milliseconds scaled to
// the transition's count and divided by its duration, safe against tick wrap, long stalls and
// bad durations.
#pragma once
#include <cstdint>

// A duration of 0 or less means the commands' default.
constexpr int32_t kDefaultTransDuration = 1000;

// ((now - start) * scale) / duration, computed in 64 bits and limited to 0..scale; a start that
// lies ahead of now counts as no time elapsed.
int32_t TransProgress(uint32_t now, uint32_t start, int32_t duration, int32_t scale = 256);
// The count of the two-phase transitions and the rule wipe: 2 * ((elapsed * 512) / duration),
// limited to 512; it reaches its end at half the duration.
int32_t TransTwoPhaseProgress(uint32_t now, uint32_t start, int32_t duration);
// The amount handed to a two-phase primitive at count p (0..512): p / 256 on the old picture
// while p < 256, then (512 - p) / 256 on the new one (`on_new` says which).
float TwoPhaseAmount(int32_t p, bool* on_new);
