// The runner of the sprite effects that `ef` and `efex` put at the head of the scene action
// queue (types 39 to 67): one step a refresh, and at the end the final picture, the sprite's new
// place, the script going on.
#pragma once
#include <cstdint>

class CBuffer;

// The running effect's step counter, or its alpha; 0 while none runs.
extern int32_t g_nEffectStep;

// Action types of the sprite effects: the first, the last that runs at the head, and the side
// slides that only run with a slide batch.
constexpr int32_t kFirstSpriteEffect = 39;
constexpr int32_t kLastHeadEffect = 67;
constexpr int32_t kLastSpriteEffect = 70;

// One step of the head's effect; 1 when it drew (each running step does, and so does the end).
int RunSpriteEffect(CBuffer* display, CBuffer* scene);
