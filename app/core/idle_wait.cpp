/*
 * Storage for the idle-wait state, which starts with no scene callback installed.
 */
#include "app/core/idle_wait.h"

SceneIdleFn g_pfnSceneIdle = nullptr;
int32_t g_bIdleWait = 1;
uint32_t g_nSceneEpoch = 0;
