// The distortion primitives arrive with the scene's transition code. Until then they draw
// nothing, and a fade-out ends at once so that no raster effect waits for ever.
#include "gfx/raster.h"

int BufWave(CBuffer*, int mode, int) { return mode == 2 ? 1 : 0; }
int BufWave2(CBuffer*, int mode, int) { return mode == 2 ? 1 : 0; }
int BufShake(CBuffer*, int mode, int) { return mode == 2 ? 1 : 0; }
