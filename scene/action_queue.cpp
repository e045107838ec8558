/*
 * Keeps the table of scene actions and advances the picture by one step per ComposeFrame call. A
 * type of 0 marks a free side entry, which AddSceneAction fills from index 1 up. ComposeFrame
 * hands views of the screens to the effect runner, then to the transition runner, and records
 * whether the change was limited to some rows. ComposedRows answers from that record, so it is
 * meaningful only after ComposeFrame.
 */
#include "scene/action_queue.h"

#include "app/core/idle_wait.h"
#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"
#include "scene/idle_redraw.h"

CSceneAction g_aSceneAction[kSceneActions];
EffectRunnerFn g_pfnRunSceneAction = nullptr;
TransitionRunnerFn g_pfnStepTransition = nullptr;

namespace {
bool s_composedSome = false;
void write(CSceneAction& a, int32_t type, const int32_t (&p)[8]) {
  a.m_nType = type;
  for (int i = 0; i < 8; ++i) a.m_anParam[i] = p[i];
  a.m_nSpare1 = a.m_nSpare2 = 0;
}
}  // namespace

void SetSceneAction(int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5, int32_t p6, int32_t p7,
                    int32_t p8) {
  write(g_aSceneAction[0], type, {p1, p2, p3, p4, p5, p6, p7, p8});
  // The side slides end with whatever replaces the head; their parameters stay.
  for (int i = 1; i < kSceneActions; ++i) g_aSceneAction[i].m_nType = 0;
}

int32_t AddSceneAction(int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4, int32_t p5) {
  // Replaces the head but, unlike SetSceneAction, leaves the side slides running: type 67
  // overwrites entry 0, type 68 looks for a free one.
  if (type < kFirstSideAction) {
    write(g_aSceneAction[0], type, {p1, p2, p3, p4, p5, 0, 0, 0});
    return 0;
  }
  for (int i = 1; i < kSceneActions; ++i) {
    if (g_aSceneAction[i].m_nType != 0) continue;
    write(g_aSceneAction[i], type, {p1, p2, p3, p4, p5, 0, 0, 0});
    return i;
  }
  return kSceneQueueFull;
}

void PopSceneAction() {
  // Entry 1 becomes the head whatever its type, and free gaps shift along too; the spare fields
  // stay put.
  for (int i = 0; i + 1 < kSceneActions; ++i) {
    g_aSceneAction[i].m_nType = g_aSceneAction[i + 1].m_nType;
    for (int k = 0; k < 8; ++k) g_aSceneAction[i].m_anParam[k] = g_aSceneAction[i + 1].m_anParam[k];
  }
  CSceneAction& last = g_aSceneAction[kSceneActions - 1];
  last.m_nType = 0;
  for (int32_t& p : last.m_anParam) p = 0;
}

void ClearSceneActions() {
  for (CSceneAction& a : g_aSceneAction) {
    a.m_nType = 0;
    for (int32_t& p : a.m_anParam) p = 0;
  }
}

void ResetSceneActions() {
  for (CSceneAction& a : g_aSceneAction) a = CSceneAction{};
}

int ComposeFrame() {
  s_composedSome = false;
  if (!g_pVsDisplay || !g_pVsScene || !g_pVsPrevious || !g_pVsCompose) return 0;
  CBuffer display, scene, previous, compose;  // the composition view is for the runners to come
  VsView(g_pVsDisplay, &display);
  VsView(g_pVsScene, &scene);
  VsView(g_pVsPrevious, &previous);
  VsView(g_pVsCompose, &compose);
  int changed = 0;
  if (g_pfnRunSceneAction) changed |= g_pfnRunSceneAction(&display, &scene) ? 1 : 0;
  // Rows count only when the effect runner reported a change; otherwise they could be left from an
  // earlier step.
  s_composedSome = changed && IdleRedrawRows();
  if (g_pfnStepTransition && g_pfnStepTransition(&display, &previous, &scene)) {
    // A transition draws on every screen: the next idle redraw starts again from the whole.
    changed = 1;
    s_composedSome = false;
    ++g_nSceneEpoch;
  }
  return changed;
}

// Null also follows a step that changed nothing, so check ComposeFrame's result first.
const std::vector<RowBand>* ComposedRows() { return s_composedSome ? IdleRedrawRows() : nullptr; }
