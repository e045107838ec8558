// The per-refresh runner of the scene's head action outside the transitions: the sprite effects
// and, while none runs, the idle redraw that keeps frame sets, the raster wave and the weather
// moving and puts the text back over them.
#pragma once
#include <cstdint>

class CBuffer;

// One step of the head action; 1 when it drew.
int RunSceneAction(CBuffer* display, CBuffer* scene);
// Installed by the engine's set-up as g_pfnRunSceneAction.
void InstallSceneActionRunner();
// Whether the particle layer or the scrolling overlay is running.
bool WeatherLayersActive();
