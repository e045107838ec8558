/*
 * Makes surfaces through a replaceable function pointer and tells the player of a failure before
 * the caller hears of it.
 */
#include "screens/screen_surface.h"

#include <string>

#include "app/core/app_base.h"
#include "gfx/buffer.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"

namespace {
int create_buffer(CBuffer* surface, int32_t width, int32_t height) {
  // Create takes the height before the width, the reverse of the order used here.
  return surface->Create(1, height, width, &g_App.m_nUseMmx);
}
SurfaceAllocFn g_pfnAlloc = create_buffer;
}  // namespace

void SetSurfaceAllocator(SurfaceAllocFn fn) { g_pfnAlloc = fn ? fn : create_buffer; }

bool MakeScreenSurface(CBuffer* surface, int32_t width, int32_t height, const char* name, HWND owner) {
  // The allocator answers 0 for success.
  if (g_pfnAlloc(surface, width, height) == 0) return true;
  CBuffer::Release(surface);
  plat::message_box(owner, std::string(name) + SJ(" の作成に失敗しました。"), SJ("メッセージ"), MB_OK);
  return false;
}
