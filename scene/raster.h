// The raster effect: the wave, banded-wave and shake distortions of a screen into the
// composition view, and the state they share.
#pragma once
#include <cstdint>

class CBuffer;
struct VirtualScreen;

// The distortions themselves. Modes: 0 start, 1 run, 2 fade out; 1 is returned when a fade-out
// has finished.
int BufWave(CBuffer* src, int mode, int step);
int BufWave2(CBuffer* src, int mode, int step);
int BufShake(CBuffer* src, int mode, int step);

// The distortions of a source screen into the composition view, stepped by the main object's
// raster state (CQorBase::m_nRasterState).
int VsApplyWave(VirtualScreen* src, int step);
int VsApplyWave2(VirtualScreen* src, int step);
int VsApplyShake(VirtualScreen* src, int step);

// The amplitude (-2..64) and phase of the running raster effect; the raster command and the
// saved screen state read and write them too.
extern int32_t g_nWaveAmp;
extern int32_t g_nWavePhase;
