// The one description of a rectangle of pixels: an owned 32-bit top-down image or a view over
// pixels owned elsewhere. Pixel operations are free functions over it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/win_hook.h"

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

// One palette entry as bitmaps store it.
struct RgbQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

class CBuffer : public IWinHook {
 public:
  CBuffer() = default;
  ~CBuffer() override = default;  // frees nothing: the owner calls Release first
  int32_t OnMessage(HWND, uint32_t, uintptr_t, intptr_t) override { return 0; }

  static void InitHeader(CBuffer* buf, int32_t width, int32_t bits, int32_t height);
  // An owned 32-bit top-down buffer, zeroed, pixels 8-aligned with 16 spare bytes behind them.
  // Both modes live on the heap here (there is no memory DC); 0 success, 1 no memory.
  int Create(int mode, int32_t height, int32_t width, int32_t* mmx_switch);
  static void Release(CBuffer* buf);
  static int32_t InitView(CBuffer* buf, int32_t width, int32_t bits, int32_t height, uint8_t* pixels);
  // A view over a packed DIB (header, colour table, bits). The caller vouches that the DIB is
  // whole: the decoders check files before they get here.
  static void InitViewFromDib(CBuffer* buf, uint8_t* dib);

  int32_t Width() const { return m_Header.biWidth; }
  int32_t Height() const { return m_Header.biHeight < 0 ? -m_Header.biHeight : m_Header.biHeight; }
  // Row y, column x, without checks.
  uint8_t* At(int32_t x, int32_t y) const {
    return m_pcPix + int64_t(y) * m_nPitch + int64_t(x) * m_wBytesPerPixel;
  }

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

// Whether an operation writing `width` pixels into `dst` takes its two-pixel ("MMX") arithmetic.
inline bool UseMmxPath(const CBuffer* dst, int64_t width) {
  return dst->m_pnMmx && *dst->m_pnMmx == 1 && (width & 1) == 0;
}

// Rectangle copy of 32-bit pixels from (sx, sy) of src to (dx, dy) of dst, clipped to both.
void CopyRect32(const CBuffer* src, CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                int32_t sx, int32_t sy);
// Depth conversions into / out of the top-left corner of a 32-bit buffer. A negative row count
// reads the source from its last row upward (a bottom-up bitmap lands upright).
void Copy24To32(const CBuffer* src, int32_t rows, int32_t width, CBuffer* dst);
void CopyIndexed8To32(const CBuffer* src, int32_t rows, const RgbQuad* palette, CBuffer* dst,
                      int32_t width);
void Copy32To24(const CBuffer* src, int32_t rows, int32_t width, CBuffer* dst);
