// The contract between the frame and the scene: the scene callback runs one scene step; a step
// that wants the whole frame on this pass sets the frame gate; a step that wants another step in
// the same frame sets CQorBase::m_bRepeatStep.
#pragma once
#include <cstdint>

using SceneStepFn = void (*)();
extern SceneStepFn g_pfnSceneStep;
extern int32_t g_bFrameGate;
