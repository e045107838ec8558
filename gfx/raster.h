// The wave, banded-wave and shake distortions of the scene screen into the composition view.
// Modes: 0 start, 1 run, 2 fade out; 1 is returned when a fade-out has finished.
#pragma once
#include <cstdint>

class CBuffer;

int BufWave(CBuffer* src, int mode, int step);
int BufWave2(CBuffer* src, int mode, int step);
int BufShake(CBuffer* src, int mode, int step);
