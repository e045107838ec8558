#include "scene/refresh.h"

#include "gfx/draw_rect.h"
#include "scene/action_queue.h"

uint32_t g_dwIconTime = 0;

void RefreshScreen() {
  ++g_dwIconTime;
  // Sound fades and the message window's wait icon join as the sound and the text land.
  if (ComposeFrame()) PresentRect(0, 0, 0, 0, 1280, 720, nullptr);
}
