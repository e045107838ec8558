// The scene action queue: the head says what the picture is doing now (a transition, an effect,
// a fade, text being typed); entries 1 to 7 hold only concurrent slides.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/draw_bands.h"

struct CSceneAction {
  int32_t m_nType = 0;
  int32_t m_anParam[8] = {};  // p1 .. p8
  int32_t m_nSpare1 = 0, m_nSpare2 = 0;
};

constexpr int kSceneActions = 8;
// Types that go to the side entries.
constexpr int32_t kFirstSideAction = 68;
// What AddSceneAction returns when all side entries are taken.
constexpr int32_t kSceneQueueFull = 8;

extern CSceneAction g_aSceneAction[kSceneActions];

void SetSceneAction(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0, int32_t p5 = 0,
                    int32_t p6 = 0, int32_t p7 = 0, int32_t p8 = 0);
// Side entry index (1..7) for types of 68 and above, 0 for the head, kSceneQueueFull when full.
int32_t AddSceneAction(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0, int32_t p5 = 0);
void PopSceneAction();
void ClearSceneActions();
void ResetSceneActions();

// The runners of the effects and of the transitions; each returns non-zero when it changed the
// picture. Unset until those land.
class CBuffer;
using EffectRunnerFn = int (*)(CBuffer* display, CBuffer* scene);
using TransitionRunnerFn = int (*)(CBuffer* display, CBuffer* previous, CBuffer* scene);
extern EffectRunnerFn g_pfnRunSceneAction;
extern TransitionRunnerFn g_pfnStepTransition;
// Type of the head of the queue (75: the text being typed).
inline int32_t SceneHeadActionType() { return g_aSceneAction[0].m_nType; }

// One step of the head action; non-zero when the picture changed.
int ComposeFrame();
// The rows that step changed when it changed only some (the idle redraw's own); null: the
// whole picture.
const std::vector<RowBand>* ComposedRows();
