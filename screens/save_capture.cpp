#include "screens/save_capture.h"

#include <cstdint>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "script/save_slot.h"

int SaveSlotFromDisplay(int slot) {
  // The capture starts zeroed; the stretch copies B, G, R and keeps the capture's alpha.
  std::vector<uint8_t> pixels(size_t(kThumbWidth) * kThumbHeight * 4, 0);
  if (g_pVsDisplay) {
    CBuffer capture, display;
    CBuffer::InitView(&capture, kThumbWidth, 32, kThumbHeight, pixels.data());
    VsView(g_pVsDisplay, &display);
    BufStretchBlit(&capture, 0, 0, kThumbWidth, kThumbHeight, &display, 0, 0, display.Width(), display.Height(), 0);
  }
  return SaveGame(slot, pixels.data(), kThumbWidth, kThumbHeight);
}
