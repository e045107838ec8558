// What the scene tells the main loop about its waits (see app/core/idle_wait.h).
#pragma once
#include <cstdint>

// -1 while the scene must run every pass; otherwise the ms until its next deadline of its own
// (the timed wait's end, auto mode's next page), kSceneNoDeadline when only input ends the wait.
int64_t SceneIdleFor(uint32_t now);
void InstallSceneIdle();
