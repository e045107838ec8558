/*
 * Sets up pixel buffers, either owning a heap block or viewing memory held elsewhere, and copies
 * pixels between them. Both kinds go through InitHeader, which fixes the pitch and pixel size that
 * the copy functions use to find a row. The copies first cut the requested area to both buffers
 * and return silently when nothing is left or a depth does not match.
 */
#include "gfx/buffer.h"

#include <cstring>
#include <new>

void CBuffer::InitHeader(CBuffer* buf, int32_t width, int32_t bits, int32_t height) {
  BitmapInfoHeader& h = buf->m_Header;
  h = BitmapInfoHeader{};
  h.biWidth = width;
  // The height is stored negated, so 480 becomes -480, the mark of a top-down image; Height()
  // drops the sign again. Unsigned arithmetic keeps the negation defined for INT32_MIN.
  h.biHeight = static_cast<int32_t>(0u - static_cast<uint32_t>(height));
  h.biBitCount = static_cast<uint16_t>(bits);
  buf->m_wBytesPerPixel = static_cast<uint16_t>(bits / 8);
  int64_t row = int64_t(width) * (bits / 8);
  int64_t abs_h = height < 0 ? -int64_t(height) : height;
  // This size leaves out row padding, unlike the pitch: 5x2 at 24 bits gives 30 here but a pitch
  // of 16.
  h.biSizeImage = static_cast<uint32_t>(row * abs_h);
  buf->m_nPitch = static_cast<int32_t>((row + 3) & ~int64_t(3));
}

int CBuffer::Create(int mode, int32_t height, int32_t width, int32_t* mmx_switch) {
  (void)mode;  // a memory DC has no counterpart: the window's picture is the platform's
  InitHeader(this, width, 32, height);
  m_pnMmx = mmx_switch;
  if (width < 0 || height < 0) return 1;
  // The 4 extra pixels are the 16 spare bytes: a 2x2 image takes (4 + 4) * 4 = 32. They also keep
  // the block non-empty when a side is zero.
  uint64_t bytes = (uint64_t(width) * uint64_t(height) + 4) * 4;
  if (bytes > 0xFFFFFFFFull) return 1;
  try {
    m_Block.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  // The allocator aligns to 16, so rounding up to 8 never eats into the 16 spare bytes.
  uintptr_t p = reinterpret_cast<uintptr_t>(m_Block.data());
  m_pcPix = m_Block.data() + (((p + 7) & ~uintptr_t(7)) - p);
  return 0;
}

void CBuffer::Release(CBuffer* buf) {
  buf->m_Block.clear();
  buf->m_Block.shrink_to_fit();
  buf->m_hDC = buf->m_hBitmap = buf->m_hOldObject = nullptr;
  buf->m_Header = BitmapInfoHeader{};
  // The fresh header carries its default size of 40; zero marks the buffer as released. Pitch and
  // bytes per pixel keep their old values.
  buf->m_Header.biSize = 0;
  buf->m_pcPix = nullptr;
}

int32_t CBuffer::InitView(CBuffer* buf, int32_t width, int32_t bits, int32_t height, uint8_t* pixels) {
  InitHeader(buf, width, bits, height);
  // The view only borrows the pixels, so they must outlive it. m_Block is not touched.
  buf->m_pcPix = pixels;
  return buf->m_nPitch;
}

namespace {
uint32_t read_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t read_i32(const uint8_t* p) { return static_cast<int32_t>(read_u32(p)); }
}  // namespace

void CBuffer::InitViewFromDib(CBuffer* buf, uint8_t* dib) {
  uint32_t size = read_u32(dib);
  int32_t width = read_i32(dib + 4);
  int32_t height = read_i32(dib + 8);
  uint16_t bits = static_cast<uint16_t>(dib[14] | dib[15] << 8);
  // The colour count sits at bytes 32 to 35, so it is read only from a header long enough to hold
  // it.
  uint32_t used = size >= 36 ? read_u32(dib + 32) : 0;
  // A count of zero means the full table for the depth: with a 40-byte header at 8 bits the pixels
  // start at 40 + 4 * 256 = 1064. Rows stay in stored order, so a bottom-up bitmap needs a
  // negative row count in the conversions.
  uint64_t entries = used != 0 ? used : (bits <= 8 ? (uint64_t(1) << bits) : 0);
  InitView(buf, width, bits, height, dib + size + 4 * entries);
}

namespace {
// A depth conversion's rows and width after the cuts every conversion shares; false: nothing.
bool conversion_extent(const CBuffer* src, int32_t& rows, int32_t& width, const CBuffer* dst,
                       bool& bottom_up) {
  if (!src->m_pcPix || !dst->m_pcPix || width < 0) return false;
  if (width > dst->Width()) width = dst->Width();
  if (width > src->Width()) width = src->Width();
  if (width <= 0) return false;
  // The sign is taken before rows is overwritten with the cut count. With rows = -100, a source of
  // 100 rows and a destination of 60, rows becomes 60 and source rows 99 down to 40 are read.
  bottom_up = rows < 0;
  int64_t n = bottom_up ? -int64_t(rows) : rows;
  if (n > dst->Height()) n = dst->Height();
  if (n > src->Height()) n = src->Height();
  rows = static_cast<int32_t>(n);
  return rows > 0;
}

const uint8_t* source_row(const CBuffer* src, int32_t r, bool bottom_up) {
  // Counts back from the source's full height, not from the cut row count, so a short destination
  // gets the top of the picture.
  int32_t y = bottom_up ? src->Height() - 1 - r : r;
  return src->m_pcPix + int64_t(y) * src->m_nPitch;
}
}  // namespace

void CopyRect32(const CBuffer* src, CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                int32_t sx, int32_t sy) {
  if (!src->m_pcPix || !dst->m_pcPix || w < 0 || h < 0) return;
  if (src->m_wBytesPerPixel != 4 || dst->m_wBytesPerPixel != 4) return;
  // Clipped against both buffers on all sides, so that no caller can copy outside either.
  int64_t x0 = dx, y0 = dy, cw = w, ch = h, s0 = sx, t0 = sy;
  if (x0 < 0) { s0 -= x0; cw += x0; x0 = 0; }
  if (s0 < 0) { x0 -= s0; cw += s0; s0 = 0; }
  if (y0 < 0) { t0 -= y0; ch += y0; y0 = 0; }
  if (t0 < 0) { y0 -= t0; ch += t0; t0 = 0; }
  if (cw > dst->Width() - x0) cw = dst->Width() - x0;
  if (cw > src->Width() - s0) cw = src->Width() - s0;
  if (ch > dst->Height() - y0) ch = dst->Height() - y0;
  if (ch > src->Height() - t0) ch = src->Height() - t0;
  if (cw <= 0 || ch <= 0) return;
  const size_t row = static_cast<size_t>(cw) * 4;
  // Within one buffer moved down, the rows go bottom first so none is overwritten before read.
  const bool upward = dst->m_pcPix == src->m_pcPix && y0 > t0;
  for (int64_t i = 0; i < ch; ++i) {
    const int64_t y = upward ? ch - 1 - i : i;
    // memmove, because a sideways shift within one buffer makes source and destination overlap
    // inside a row.
    std::memmove(dst->m_pcPix + (y0 + y) * dst->m_nPitch + x0 * 4,
                 src->m_pcPix + (t0 + y) * src->m_nPitch + s0 * 4, row);
  }
}

void Copy24To32(const CBuffer* src, int32_t rows, int32_t width, CBuffer* dst) {
  bool up = false;
  if (src->m_wBytesPerPixel != 3 || dst->m_wBytesPerPixel != 4) return;
  if (!conversion_extent(src, rows, width, dst, up)) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = source_row(src, r, up);
    uint8_t* d = dst->m_pcPix + int64_t(r) * dst->m_nPitch;
    for (int32_t x = 0; x < width; ++x, s += 3, d += 4) {
      // The fourth destination byte is not written, so existing alpha survives.
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

void CopyIndexed8To32(const CBuffer* src, int32_t rows, const RgbQuad* palette, CBuffer* dst,
                      int32_t width) {
  bool up = false;
  if (!palette || src->m_wBytesPerPixel != 1 || dst->m_wBytesPerPixel != 4) return;
  if (!conversion_extent(src, rows, width, dst, up)) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = source_row(src, r, up);
    uint8_t* d = dst->m_pcPix + int64_t(r) * dst->m_nPitch;
    for (int32_t x = 0; x < width; ++x, d += 4) {
      // The index is not checked: the palette must have an entry for every value that occurs in
      // the source.
      const RgbQuad& q = palette[s[x]];
      d[0] = q.rgbBlue;
      d[1] = q.rgbGreen;
      d[2] = q.rgbRed;
    }
  }
}

void Copy32To24(const CBuffer* src, int32_t rows, int32_t width, CBuffer* dst) {
  bool up = false;
  if (rows < 0) return;  // only top-down here
  if (src->m_wBytesPerPixel != 4 || dst->m_wBytesPerPixel != 3) return;
  // With negative counts already turned away, up stays false and the rows are addressed directly.
  if (!conversion_extent(src, rows, width, dst, up)) return;
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* s = src->m_pcPix + int64_t(r) * src->m_nPitch;
    uint8_t* d = dst->m_pcPix + int64_t(r) * dst->m_nPitch;
    for (int32_t x = 0; x < width; ++x, s += 4, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}
