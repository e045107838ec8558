// The one description of a rectangle of pixels: an owned 32-bit top-down image or a view over
// pixels owned elsewhere. Pixel operations are free functions over it.
#pragma once
#include <cstdint>
#include <vector>

#include "app/core/win_hook.h"

struct BitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

class CBuffer : public IWinHook {
 public:
  CBuffer() = default;
  ~CBuffer() override = default;  // frees nothing: the owner calls Release first
  int32_t OnMessage(HWND, uint32_t, uintptr_t, intptr_t) override { return 0; }

  static void InitHeader(CBuffer* buf, int32_t width, int32_t bits, int32_t height);
  // Mode 1: heap pixels, zeroed, 8-aligned. 0 success, 1 no memory.
  int Create(int mode, int32_t height, int32_t width, int32_t* mmx_switch);
  static void Release(CBuffer* buf);
  static int32_t InitView(CBuffer* buf, int32_t width, int32_t bits, int32_t height, uint8_t* pixels);

  int32_t Width() const { return m_Header.biWidth; }
  int32_t Height() const { return m_Header.biHeight < 0 ? -m_Header.biHeight : m_Header.biHeight; }

  void* m_hDC = nullptr;
  void* m_hBitmap = nullptr;
  void* m_hOldObject = nullptr;
  uint8_t* m_pcPix = nullptr;
  std::vector<uint8_t> m_Block;  // the heap block of an owned buffer
  BitmapInfoHeader m_Header;
  int32_t m_nPitch = 0;
  uint16_t m_wBytesPerPixel = 0;
  int32_t* m_pnMmx = nullptr;
};
