// The screen refresh the frame runs at most every 33 ms: the scene is composed, the head action
// (effect or transition) advances one frame, and what changed reaches the window.
#pragma once
#include <cstdint>

extern uint32_t g_dwIconTime;
void RefreshScreen();
