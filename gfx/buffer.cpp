#include "gfx/buffer.h"

#include <cstring>
#include <new>

void CBuffer::InitHeader(CBuffer* buf, int32_t width, int32_t bits, int32_t height) {
  BitmapInfoHeader& h = buf->m_Header;
  h = BitmapInfoHeader{};
  h.biWidth = width;
  h.biHeight = -height;
  h.biBitCount = static_cast<uint16_t>(bits);
  buf->m_wBytesPerPixel = static_cast<uint16_t>(bits / 8);
  int64_t row = int64_t(width) * (bits / 8);
  int64_t abs_h = height < 0 ? -int64_t(height) : height;
  h.biSizeImage = static_cast<uint32_t>(row * abs_h);
  buf->m_nPitch = static_cast<int32_t>((row + 3) & ~int64_t(3));
}

int CBuffer::Create(int mode, int32_t height, int32_t width, int32_t* mmx_switch) {
  (void)mode;  // every buffer of the program is heap-owned; the screen DC side is the platform's
  InitHeader(this, width, 32, height);
  m_pnMmx = mmx_switch;
  if (width <= 0 || height <= 0) return 1;
  uint64_t bytes = (uint64_t(width) * uint64_t(height) + 4) * 4;
  if (bytes > 0xFFFFFFFFull) return 1;
  try {
    m_Block.assign(static_cast<size_t>(bytes) + 8, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  uintptr_t p = reinterpret_cast<uintptr_t>(m_Block.data());
  m_pcPix = reinterpret_cast<uint8_t*>((p + 7) & ~uintptr_t(7));
  return 0;
}

void CBuffer::Release(CBuffer* buf) {
  buf->m_Block.clear();
  buf->m_Block.shrink_to_fit();
  buf->m_hDC = buf->m_hBitmap = buf->m_hOldObject = nullptr;
  buf->m_Header = BitmapInfoHeader{};
  buf->m_Header.biSize = 40;
}

int32_t CBuffer::InitView(CBuffer* buf, int32_t width, int32_t bits, int32_t height, uint8_t* pixels) {
  InitHeader(buf, width, bits, height);
  buf->m_pcPix = pixels;
  return buf->m_nPitch;
}
