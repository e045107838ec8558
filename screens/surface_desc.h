// What a runner hands a modal screen of each screen buffer: its device context, pixels, width,
// signed height and depth. The screen wraps it in a view and never frees it.
#pragma once
#include <cstdint>

class CBuffer;
struct VirtualScreen;

struct SurfaceDesc {
  // The device context: here the virtual screen that owns the buffer's font (null for the back
  // buffer, which has none).
  VirtualScreen* dc = nullptr;
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;  // the header's signed height: -720 for the top-down screens
  int32_t bits = 0;
};

// The descriptions of a virtual screen and of a pixel buffer, from their own headers.
SurfaceDesc DescOf(VirtualScreen* vs);
SurfaceDesc DescOf(CBuffer* buf);
// A top-down view over the described pixels carrying the MMX switch; false when nothing is
// described.
bool ViewOf(const SurfaceDesc& desc, CBuffer* view);
