// What is known of the desktop's display mode: read once, never changed.
#pragma once
#include <cstdint>

struct DevModeA {
  uint16_t dmSize = 0;
  uint32_t dmFields = 0;
  uint32_t dmBitsPerPel = 0;
  uint32_t dmPelsWidth = 0;
  uint32_t dmPelsHeight = 0;
  uint32_t dmDisplayFrequency = 0;
};

constexpr uint32_t DM_BITSPERPEL = 0x00040000;
constexpr uint32_t DM_PELSWIDTH = 0x00080000;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

extern DevModeA g_dmDesktop;

// With the flag set, fills g_dmDesktop once from the desktop. 0, or -1 when the system version
// cannot be read (never here).
int QueryDisplayCaps(int flag);
