// The per-refresh runner of the scene's head action outside the transitions: the sprite effects
// and, while none runs, the idle redraw that keeps frame sets, the raster wave and the weather
// moving and puts the text back over them.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/draw_bands.h"

class CBuffer;

// 1: the idle redraw draws again only the rows that changed since its last drawing, when that
// is all that changed, and the weather's overlay puts the composition on the display row by row
// as it finishes it (see idle_redraw.cpp); 0: it recomposes the whole scene every time and copies
// it to the display whole (qor-headless --full-redraw). The pixels are the same either way.
extern int32_t g_bPartialRedraw;

// One step of the head action; 1 when it drew.
int RunSceneAction(CBuffer* display, CBuffer* scene);
// The rows the last step drew when it drew only some of them; null when it drew everything (or
// nothing).
const std::vector<RowBand>* IdleRedrawRows();
// Installed by the engine's set-up as g_pfnRunSceneAction.
void InstallSceneActionRunner();
