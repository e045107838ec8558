/*
 * A static product table is reached through a pointer that also marks it ready, so
 * AllocMul255Table must run before BuildMul255Table.
 */
#include "gfx/mul255.h"

namespace {
uint8_t g_abyMul255[256][256];
uint8_t* g_apbyMul255Rows[256];
}  // namespace

uint8_t** g_ppbyMul255 = nullptr;

void AllocMul255Table() {
  for (int i = 0; i < 256; ++i) g_apbyMul255Rows[i] = g_abyMul255[i];
  g_ppbyMul255 = g_apbyMul255Rows;
}

void BuildMul255Table() {
  if (!g_ppbyMul255) return;
  for (int i = 0; i < 256; ++i)
    for (int j = 0; j < 256; ++j) g_ppbyMul255[i][j] = static_cast<uint8_t>(i * j / 255);
}

// Only withdraws the pointer; the static storage stays.
void FreeMul255Table() { g_ppbyMul255 = nullptr; }
