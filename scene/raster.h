// The raster effect's shared state. The three distortions themselves (BufWave, BufWave2,
// BufShake) are declared with their screen wrappers in gfx/raster.h.
#pragma once
#include <cstdint>

#include "gfx/raster.h"

// The amplitude (-2..64) and phase of the running raster effect; the raster command and the
// saved screen state read and write them too.
extern int32_t g_nWaveAmp;
extern int32_t g_nWavePhase;
