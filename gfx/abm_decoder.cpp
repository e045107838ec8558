/*
 * Decodes the two run-length coded image kinds, colour and palettised, into a 32-bit buffer the
 * caller owns. DecodeAbmToBuffer reads the shell, checks the sizes and offsets, and hands the code
 * to one of two decoders, which read pairs of bytes and write four bytes a pixel. Both count what
 * the code produces apart from what is written, so a run past the last pixel is consumed without
 * being stored. A reason goes to why when the caller passes one.
 */
#include "gfx/abm_decoder.h"

#include <algorithm>
#include <cstring>

#include "archive/bytes.h"
#include "archive/grp_file.h"
#include "gfx/buffer.h"

bool IsKnownAbmKind(int32_t kind) {
  switch (kind) {
    case 1: case 2: case 3: case 8: case -8: case 24: case 32:
      return true;
    default:
      return false;
  }
}

bool ReadAbmShell(const uint8_t* data, size_t len, AbmShell* shell, std::string* why) {
  if (!data || len < kAbmShellSize) {
    if (why) *why = "header truncated (" + std::to_string(len) + " bytes, 54 needed)";
    return false;
  }
  shell->off_bits = read_le32(data + 10);
  shell->width = read_le32s(data + 18);
  shell->height = read_le32s(data + 22);
  // Reading the byte as signed turns 0xF8 into -8, the palettised run-length kind, while 24 and 32
  // stay as they are.
  shell->kind = static_cast<int8_t>(data[28]);
  return true;
}

// Runs count colour bytes, three to a pixel. Code 0 gives arg zero bytes, 255 copies arg bytes
// from the data, and any other code gives the single byte arg. The pair that supplies the third
// byte sets the alpha to its code: (128,10) (128,20) (128,30) make the pixel 10, 20, 30 with alpha
// 128.
bool DecodeColourRle(const uint8_t* data, size_t len, size_t pos, size_t pixels, uint8_t* out, size_t cap,
                     std::string* why) {
  const uint64_t total = uint64_t(pixels) * 3;
  const size_t limit = std::min(cap, pixels);  // pixels that are written; the last pair may run past
  uint64_t k = 0;                               // colour bytes produced; a run may end inside a pixel
  size_t p = 0;                                 // the pixel being written
  unsigned ch = 0;                              // its next colour byte
  while (k < total) {
    // pos is compared first because len - pos would wrap round if it were larger. A run of length
    // 0 adds nothing to k but still moves pos, so the loop ends with the data at the latest.
    if (pos > len || len - pos < 2) {
      if (why) *why = "colour data ends at pixel " + std::to_string(k / 3) + " of " + std::to_string(pixels);
      return false;
    }
    const uint8_t code = data[pos], arg = data[pos + 1];
    pos += 2;
    size_t count = 1;
    const uint8_t* lit = nullptr;
    if (code == 0 || code == 255) {
      count = arg;
      if (code == 255) {
        if (len - pos < arg) {
          if (why) *why = "literal run past the end of the data at pixel " + std::to_string(k / 3);
          return false;
        }
        lit = data + pos;
        pos += arg;
      }
    }
    k += count;
    size_t i = 0;
    // Whole pixels of a run at once, then byte by byte.
    if (ch == 0 && code != 0 && code != 255) {
      // a single colour byte: handled below
    } else if (ch == 0) {
      // Only full pixels that may be written are handled here. A run of 7 gives two pixels and
      // leaves one byte to the loop below, which also counts the pixels past the limit.
      while (count - i >= 3 && p < limit) {
        uint8_t* o = out + p * 4;
        if (lit) {
          o[0] = lit[i];
          o[1] = lit[i + 1];
          o[2] = lit[i + 2];
        } else {
          o[0] = o[1] = o[2] = 0;
        }
        o[3] = code;
        i += 3;
        ++p;
      }
    }
    for (; i < count; ++i) {
      if (p < limit) {
        uint8_t* o = out + p * 4;
        o[ch] = lit ? lit[i] : code == 0 ? 0 : arg;
        if (ch == 2) o[3] = code;
      }
      if (++ch == 3) {
        ch = 0;
        ++p;
      }
    }
  }
  return true;
}

// Here runs count whole pixels. Code 0 gives arg pixels of palette entry 0 with alpha 0, 255 gives
// arg opaque pixels by index, and any other code gives one pixel of index arg with the code as its
// alpha. palette must hold 1024 bytes, as index 255 reads up to byte 1023.
bool DecodeIndexedRle(const uint8_t* data, size_t len, size_t pos, const uint8_t* palette, size_t pixels,
                      uint8_t* out, size_t cap, std::string* why) {
  uint64_t k = 0;
  const uint64_t limit = std::min(cap, pixels);
  auto put = [&](uint8_t index, uint8_t alpha) {
    if (k < limit) {
      uint8_t* px = out + k * 4;
      const uint8_t* e = palette + size_t(index) * 4;
      px[0] = e[0];
      px[1] = e[1];
      px[2] = e[2];
      px[3] = alpha;
    }
    ++k;
  };
  while (k < pixels) {
    if (pos > len || len - pos < 2) {
      if (why) *why = "pixel data ends at pixel " + std::to_string(k) + " of " + std::to_string(pixels);
      return false;
    }
    const uint8_t code = data[pos], arg = data[pos + 1];
    pos += 2;
    if (code == 0) {
      for (unsigned i = 0; i < arg; ++i) put(0, 0);
    } else if (code == 255) {
      if (len - pos < arg) {
        if (why) *why = "index run past the end of the data at pixel " + std::to_string(k);
        return false;
      }
      for (unsigned i = 0; i < arg; ++i) put(data[pos + i], 255);
      pos += arg;
    } else {
      put(arg, code);
    }
  }
  return true;
}

int DecodeAbmToBuffer(const uint8_t* data, size_t len, CBuffer* dest, std::string* why) {
  AbmShell sh;
  if (!ReadAbmShell(data, len, &sh, why)) return 0;
  // Other kinds count as done and return before the destination is looked at.
  if (sh.kind != ABM_RLE && sh.kind != ABM_INDEXED_RLE) return 1;
  if (!dest || !dest->m_pcPix || dest->m_wBytesPerPixel != 4) {
    if (why) *why = "destination is not a 32-bit buffer";
    return 0;
  }
  // Widened before the sign is changed, since the smallest 32-bit height has no positive
  // counterpart. The sign is used for the size only; rows are written in the order they are
  // stored.
  const int64_t w = sh.width, h = sh.height < 0 ? -int64_t(sh.height) : sh.height;
  if (w <= 0 || h <= 0) {
    if (why) *why = "bad image size " + std::to_string(sh.width) + "x" + std::to_string(sh.height);
    return 0;
  }
  const uint64_t image = uint64_t(w) * uint64_t(h);
  const uint64_t dest_px = uint64_t(dest->Width()) * uint64_t(dest->Height());
  // The destination's rows are contiguous (32-bit pitch): fill as many pixels as both hold.
  const size_t pixels = static_cast<size_t>(std::min(image, dest_px));
  if (sh.off_bits > len) {
    if (why) *why = "pixel data offset " + std::to_string(sh.off_bits) + " past the end of the file";
    return 0;
  }
  if (sh.kind == ABM_RLE)
    return DecodeColourRle(data, len, sh.off_bits, pixels, dest->m_pcPix, pixels, why) ? 1 : 0;
  // Only the palettised kind needs this: 54 + 1024, so at least 1078 bytes.
  if (len < kPaletteOffset + kPaletteSize) {
    if (why) *why = "palette truncated";
    return 0;
  }
  return DecodeIndexedRle(data, len, sh.off_bits, data + kPaletteOffset, pixels, dest->m_pcPix, pixels, why) ? 1 : 0;
}

int LoadAbmToBuffer(const std::string& name, CBuffer* dest) {
  auto file = LoadGrpFile(name);
  if (!file) return 0;
  return DecodeAbmToBuffer(file->data(), file->size(), dest);
}
