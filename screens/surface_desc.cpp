/*
 * Describes a virtual screen or a pixel buffer as plain numbers and a pixel pointer, and wraps
 * such a description in a buffer view over the same pixels, without copying them.
 */
#include "screens/surface_desc.h"

#include "app/core/app_base.h"
#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"

SurfaceDesc DescOf(VirtualScreen* vs) {
  if (!vs) return {};
  return {vs, vs->m_pcBits, vs->m_Header.biWidth, vs->m_Header.biHeight, vs->m_Header.biBitCount};
}

SurfaceDesc DescOf(CBuffer* buf) {
  if (!buf) return {};
  return {nullptr, buf->m_pcPix, buf->m_Header.biWidth, buf->m_Header.biHeight, buf->m_Header.biBitCount};
}

bool ViewOf(const SurfaceDesc& desc, CBuffer* view) {
  *view = CBuffer{};
  // A negative height is the usual top-down case, so only zero is refused.
  if (!desc.pixels || desc.width <= 0 || desc.height == 0) return false;
  // Every buffer a runner hands over is top-down, whichever sign its header gives the height.
  const int32_t rows = desc.height < 0 ? -desc.height : desc.height;
  CBuffer::InitView(view, desc.width, desc.bits, rows, desc.pixels);
  view->m_pnMmx = &g_App.m_nUseMmx;
  return true;
}
