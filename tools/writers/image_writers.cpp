/*
 * Builds each image as one byte vector: the header from shell(), which bitmap_shell() can
 * lengthen, then the palette, tables, rows or coded pixels of the format, and last finish(), which
 * stores the total length and so has to run after everything is appended. In the writers with a
 * bottom_up argument the sign of the height tells the row order, and bottom-up output walks the
 * top-down source rows backwards. The two run-length encoders choose the form by alpha: counted
 * runs for 0 and 255, single pixels for the rest.
 */
#include "tools/writers/image_writers.h"

#include <algorithm>
#include <cstring>

namespace {

void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void append32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// BITMAPFILEHEADER + BITMAPINFOHEADER; the file size is set by finish().
Bytes shell(int32_t w, int32_t h, uint16_t bits, uint32_t off_bits) {
  // 14 bytes of file header and 40 of info header; fields not set below stay 0.
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, off_bits);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(w));
  // A negative height keeps its two's complement bits: -2 is stored as FE FF FF FF.
  put32(b, 22, uint32_t(h));
  put16(b, 26, 1);
  put16(b, 28, bits);
  return b;
}

// The same with an info header of header_size bytes (40, 108 or 124), filled as image editors
// write the longer ones: the channel masks, the sRGB colour space and, in the longest, the intent.
Bytes bitmap_shell(int32_t w, int32_t h, uint16_t bits, uint32_t header_size, uint32_t palette_bytes) {
  // The pixels start after both headers and the palette: 14 + 40 + 1024 = 1078 for 8 bits with the
  // short header.
  Bytes b = shell(w, h, bits, 14 + header_size + palette_bytes);
  if (header_size <= 40) return b;
  put32(b, 14, header_size);
  b.resize(14 + header_size, 0);
  put32(b, 54, 0x00FF0000u);  // red, green, blue and alpha masks
  put32(b, 58, 0x0000FF00u);
  put32(b, 62, 0x000000FFu);
  put32(b, 66, 0xFF000000u);
  put32(b, 70, 0x73524742u);  // "sRGB"
  if (header_size >= 124) put32(b, 122, 4);  // pictures
  return b;
}

Bytes finish(Bytes b) {
  put32(b, 2, uint32_t(b.size()));
  return b;
}

// The palette is filled with zeros or cut to exactly 1024 bytes, which keeps the pixel offset in
// the header true.
void append_palette(Bytes& b, const Bytes& palette) {
  Bytes p = palette;
  p.resize(1024, 0);
  b.insert(b.end(), p.begin(), p.end());
}

}  // namespace

Bytes EncodeColourRle(const uint8_t* bgra, size_t pixels) {
  Bytes out;
  size_t i = 0;
  while (i < pixels) {
    const uint8_t a = bgra[i * 4 + 3];
    if (a == 0) {
      // The count is of colour bytes, not pixels, and must fit one byte, hence at most 85 pixels
      // (85 * 3 = 255). 100 transparent pixels become 0, 255, 0, 45.
      size_t n = 0;
      while (i + n < pixels && n < 85 && bgra[(i + n) * 4 + 3] == 0) ++n;
      out.push_back(0);
      out.push_back(uint8_t(n * 3));
      i += n;
    } else if (a == 255) {
      size_t n = 0;
      while (i + n < pixels && n < 85 && bgra[(i + n) * 4 + 3] == 255) ++n;
      out.push_back(255);
      out.push_back(uint8_t(n * 3));
      // Alpha is left out, as the leading 255 already gives it; two opaque pixels take 2 + 6
      // bytes.
      for (size_t k = 0; k < n; ++k) out.insert(out.end(), bgra + (i + k) * 4, bgra + (i + k) * 4 + 3);
      i += n;
    } else {
      // The alpha is repeated before each colour byte and there is no count: alpha 128 with B,G,R
      // 1, 2, 3 gives 128, 1, 128, 2, 128, 3.
      for (int c = 0; c < 3; ++c) {
        out.push_back(a);
        out.push_back(bgra[i * 4 + size_t(c)]);
      }
      ++i;
    }
  }
  return out;
}

Bytes EncodeIndexedRle(const uint8_t* index, const uint8_t* alpha, size_t pixels) {
  Bytes out;
  size_t i = 0;
  while (i < pixels) {
    const uint8_t a = alpha[i];
    // Counts are in pixels here: 300 opaque ones give 255, 255 and 255 indices, then 255, 45 and
    // 45 indices.
    size_t n = 0;
    if (a == 0 || a == 255) {
      while (i + n < pixels && n < 255 && alpha[i + n] == a) ++n;
      out.push_back(a);
      out.push_back(uint8_t(n));
      if (a == 255) out.insert(out.end(), index + i, index + i + n);
      i += n;
    } else {
      // Alpha and index only, with no count; the first byte alone tells which form follows.
      out.push_back(a);
      out.push_back(index[i]);
      ++i;
    }
  }
  return out;
}

Bytes WriteAbm32(int32_t w, int32_t h, const Bytes& bgra) {
  Bytes b = shell(w, h, 32, 54);
  // The encoder gets a bare pointer, so bgra has to hold at least w * h pixels.
  Bytes rle = EncodeColourRle(bgra.data(), size_t(w) * size_t(h));
  b.insert(b.end(), rle.begin(), rle.end());
  return finish(std::move(b));
}

Bytes WriteAbm24(int32_t w, int32_t h, const Bytes& bgra, bool bottom_up, bool pad_bottom_up) {
  Bytes b = shell(w, bottom_up ? h : -h, 24, 54);
  // Rounds up to a multiple of 4: a width of 5 gives 15 bytes, stored as 16. Top-down rows ignore
  // pad_bottom_up.
  const size_t row = bottom_up && pad_bottom_up ? (size_t(w) * 3 + 3) & ~size_t(3) : size_t(w) * 3;
  for (int32_t r = 0; r < h; ++r) {
    const int32_t y = bottom_up ? h - 1 - r : r;
    Bytes line(row, 0);
    for (int32_t x = 0; x < w; ++x) std::memcpy(&line[size_t(x) * 3], &bgra[(size_t(y) * size_t(w) + size_t(x)) * 4], 3);
    b.insert(b.end(), line.begin(), line.end());
  }
  return finish(std::move(b));
}

Bytes WriteAbm8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, bool bottom_up) {
  Bytes b = shell(w, bottom_up ? h : -h, 8, 1078);
  append_palette(b, palette);
  for (int32_t r = 0; r < h; ++r) {
    const int32_t y = bottom_up ? h - 1 - r : r;
    b.insert(b.end(), index.begin() + ptrdiff_t(y) * w, index.begin() + ptrdiff_t(y + 1) * w);
  }
  return finish(std::move(b));
}

Bytes WriteAbmM8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, const Bytes& alpha) {
  // The bit count field holds 0xF8, the low byte of -8, with a zero high byte.
  Bytes b = shell(w, h, 0xF8, 1078);
  append_palette(b, palette);
  Bytes rle = EncodeIndexedRle(index.data(), alpha.data(), size_t(w) * size_t(h));
  b.insert(b.end(), rle.begin(), rle.end());
  return finish(std::move(b));
}

Bytes WriteAbmFrames(int kind, int32_t w, int32_t h, uint16_t groups, const std::vector<AbmFrame>& frames,
                     const std::vector<AbmSequence>& sequences) {
  Bytes b = shell(w, h, uint16_t(kind), 54);
  // The sequences are built apart because their total size goes into the header at 62. One with
  // two frames takes 4 + 2 * 2 = 8 bytes.
  Bytes seq;
  for (const auto& s : sequences) {
    seq.push_back(s.flag);
    seq.push_back(s.mode);
    seq.push_back(uint8_t(s.frames.size()));
    seq.push_back(uint8_t(s.frames.size() >> 8));
    for (uint16_t f : s.frames) {
      seq.push_back(uint8_t(f));
      seq.push_back(uint8_t(f >> 8));
    }
  }
  b.resize(66, 0);
  put16(b, 56, groups);
  put16(b, 58, uint16_t(frames.size()));
  put32(b, 62, uint32_t(seq.size()));
  const size_t table = b.size();
  // Room for one 32-bit offset per frame, filled in below as each start becomes known. With two
  // frames the table covers bytes 66 to 73 and the sequences start at 74.
  b.resize(table + 4 * frames.size(), 0);
  b.insert(b.end(), seq.begin(), seq.end());
  for (size_t k = 0; k < frames.size(); ++k) {
    const AbmFrame& f = frames[k];
    // The offset counts from the start of the file and must be taken before this frame's bytes are
    // appended.
    put32(b, table + 4 * k, uint32_t(b.size()));
    if (kind == 2) {
      append32(b, uint32_t(f.x));
      append32(b, uint32_t(f.y));
      append32(b, uint32_t(f.w));
      append32(b, uint32_t(f.h));
      b.push_back(f.group);
      // Damaged-file tests give sizes of zero or less: such a frame carries no pixels.
      const size_t n = f.w > 0 && f.h > 0 ? size_t(f.w) * size_t(f.h) : 0;
      // Codes no more pixels than the frame really has: a 10 x 10 frame with 40 bytes of data
      // codes 10 pixels, while its rectangle is written as given.
      Bytes rle = EncodeColourRle(f.bgra.data(), std::min(n, f.bgra.size() / 4));
      b.insert(b.end(), rle.begin(), rle.end());
    } else if (kind == 1 && k == 0) {
      for (size_t i = 0; i < size_t(w) * size_t(h); ++i) b.insert(b.end(), &f.bgra[i * 4], &f.bgra[i * 4] + 3);
    } else {
      Bytes rle = EncodeColourRle(f.bgra.data(), size_t(w) * size_t(h));
      b.insert(b.end(), rle.begin(), rle.end());
    }
  }
  return finish(std::move(b));
}

Bytes WriteBmp8(int32_t w, int32_t h, const Bytes& palette, const Bytes& index, bool bottom_up, uint32_t header_size) {
  Bytes b = bitmap_shell(w, bottom_up ? h : -h, 8, header_size, 1024);
  put32(b, 46, 256);
  append_palette(b, palette);
  const size_t row = (size_t(w) + 3) & ~size_t(3);
  for (int32_t r = 0; r < h; ++r) {
    const int32_t y = bottom_up ? h - 1 - r : r;
    Bytes line(row, 0);
    std::memcpy(line.data(), &index[size_t(y) * size_t(w)], size_t(w));
    b.insert(b.end(), line.begin(), line.end());
  }
  return finish(std::move(b));
}

Bytes WriteBmp24(int32_t w, int32_t h, const Bytes& bgra, bool bottom_up, uint32_t header_size) {
  Bytes b = bitmap_shell(w, bottom_up ? h : -h, 24, header_size, 0);
  const size_t row = (size_t(w) * 3 + 3) & ~size_t(3);
  for (int32_t r = 0; r < h; ++r) {
    const int32_t y = bottom_up ? h - 1 - r : r;
    Bytes line(row, 0);
    for (int32_t x = 0; x < w; ++x) std::memcpy(&line[size_t(x) * 3], &bgra[(size_t(y) * size_t(w) + size_t(x)) * 4], 3);
    b.insert(b.end(), line.begin(), line.end());
  }
  return finish(std::move(b));
}

Bytes WriteMsk(int32_t w, int32_t h, const Bytes& thresholds) {
  Bytes b = shell(w, h, 8, 54);
  // Bytes past the first w * h are left out, and no palette comes before them, which agrees with
  // the offset of 54.
  b.insert(b.end(), thresholds.begin(), thresholds.begin() + ptrdiff_t(w) * h);
  return finish(std::move(b));
}
