// Whether the main loop may sleep through passes that would do nothing. While the scene only
// waits (for a click, a timed wait's end, a choice) and nothing moves between refreshes, the
// loop blocks in the event wait until the next thing that is due instead of waking every
// millisecond; the passes it sleeps through are accounted as if they had run, so what the game
// does is the same either way.
#pragma once
#include <cstdint>

// No deadline of the scene's own: only input or the refresh ends the wait.
constexpr int64_t kSceneNoDeadline = INT64_MAX;

// Asked of the scene at the start of a frame and before each wait: -1 when the scene must run
// every pass (it types, runs lines, skips, polls a sound), otherwise the ms until the next
// deadline of its own (kSceneNoDeadline when none).
using SceneIdleFn = int64_t (*)(uint32_t now);
extern SceneIdleFn g_pfnSceneIdle;

// 1: the main loop may block as above; 0: the 1-ms pacing on every pass (qor-headless --poll).
extern int32_t g_bIdleWait;

// Counts the frames that were not calm: frames that ran a line, typed, followed input or a
// message, anything after which the screens may hold drawing other than the refresh's own.
// The refresh recomposes only what changed while it has not moved.
extern uint32_t g_nSceneEpoch;
