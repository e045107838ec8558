/*
 * Starts with no scene step installed and the frame gate clear.
 */
#include "app/core/scene_contract.h"

SceneStepFn g_pfnSceneStep = nullptr;
int32_t g_bFrameGate = 0;
