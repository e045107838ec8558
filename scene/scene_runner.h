// The two scene callbacks CQorBase::Frame calls through g_pfnSceneStep, skip and auto mode, and
// the operations that end a wait early.
#pragma once
#include <cstdint>

// First callback after start-up and after every return to the title: resets the scene and
// installs SceneFrameCallback.
void SceneResetCallback();
// Every full frame: the timed wait, auto mode, the skip page turn, then one script step when the
// script may run.
void SceneFrameCallback();
// Advances the typewriter while text is typed and no wait of the text holds it.
void SceneContinueText();
// Ends the current wait at once for skipping.
void SkipWait();
// The skip toggle: on (and SkipWait), or off when it was on.
void ToggleSkipMode();
// After a saved game was restored.
void ResetSceneAfterLoad();
// n steps of at least 15 ms, pumping one message per pass; n, or 0 once the program is ending.
int32_t WaitFrames(int32_t n);
