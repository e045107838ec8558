// The transition runner: one frame per refresh of the screen transition, the fades to and from
// black or white and the window resets at the head of the scene action queue.
#pragma once
#include <cstdint>

class CBuffer;
struct CSprite;

// Progress of the running transition (256 when none runs).
extern int32_t g_nTransProgress;
// The rule mask the `ud` command loads for the rule wipe (8 bits, 1280 x 720).
CSprite* RuleMaskSprite();

// One frame of the head action; 1 when a frame of one of its types was drawn.
int StepTransition(CBuffer* display, CBuffer* previous, CBuffer* scene);
// Puts the runner in the scene's refresh.
void InstallTransitionRunner();
// Back to the state of a fresh start (counters, remembered rectangles).
void ResetTransitionRunner();
