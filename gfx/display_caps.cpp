#include "gfx/display_caps.h"

#include "platform/window.h"

DevModeA g_dmDesktop;

int QueryDisplayCaps(int flag) {
  if (!flag || (g_dmDesktop.dmPelsWidth && g_dmDesktop.dmPelsHeight)) return 0;
  g_dmDesktop.dmSize = 156;
  g_dmDesktop.dmPelsWidth = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenWidth));
  g_dmDesktop.dmPelsHeight = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenHeight));
  g_dmDesktop.dmBitsPerPel = static_cast<uint32_t>(plat::desktop_bits_per_pixel());
  // The platform reports no refresh rate: 0 is the display's own default, as GDI has it.
  g_dmDesktop.dmDisplayFrequency = 0;
  g_dmDesktop.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  return 0;
}
