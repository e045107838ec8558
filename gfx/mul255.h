// The 256 x 256 table [i][j] = i * j / 255 of the scene's palette blending.
#pragma once
#include <cstdint>

extern uint8_t** g_ppbyMul255;

// Makes the row pointers (null until then) and fills the table.
void AllocMul255Table();
void BuildMul255Table();
void FreeMul255Table();
