/*
 * Turns a .bmp file in memory into pixels of an existing 32-bit buffer. The palette offset is
 * worked out first, then the header is read and every size checked against the file length, and
 * only then are rows copied. The copy loop has no bounds checks of its own and relies on those
 * made before it.
 */
#include "gfx/bmp_decoder.h"

#include <algorithm>

#include "archive/bytes.h"
#include "archive/grp_file.h"
#include "gfx/buffer.h"

namespace {

constexpr size_t kShell = 54;
constexpr size_t kPalette = 1024;

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

size_t row_bytes(const BmpShell& sh) {
  const size_t w = size_t(sh.width);
  // Width 5 takes 8 bytes a row at 8 bits, and 16 at 24 bits (15 rounded up).
  return sh.bits == 8 ? (w + 3) & ~size_t(3) : (w * 3 + 3) & ~size_t(3);
}

}  // namespace

bool BmpPaletteOffset(const uint8_t* data, size_t len, uint32_t* palette_at, std::string* why) {
  if (!data || len < kShell) return fail(why, "header truncated (" + std::to_string(len) + " bytes, 54 needed)");
  const uint32_t info = read_le32(data + 14);
  if (info < kBmpInfoHeader) return fail(why, "unsupported info header of " + std::to_string(info) + " bytes");
  // Summed in 64 bits, since a huge stored length would wrap in 32 and pass the test.
  if (uint64_t(14) + info > len) return fail(why, "info header of " + std::to_string(info) + " bytes past the end of the file");
  *palette_at = 14 + info;
  return true;
}

bool ReadBmpShell(const uint8_t* data, size_t len, BmpShell* sh, std::string* why) {
  if (!BmpPaletteOffset(data, len, &sh->palette_at, why)) return false;
  sh->off_bits = read_le32(data + 10);
  sh->width = read_le32s(data + 18);
  sh->height = read_le32s(data + 22);
  sh->bits = read_le16(data + 28);
  if (sh->width <= 0 || sh->height == 0 || sh->height == INT32_MIN)
    return fail(why, "bad image size " + std::to_string(sh->width) + "x" + std::to_string(sh->height));
  const uint64_t h = sh->height < 0 ? -int64_t(sh->height) : sh->height;
  if (uint64_t(sh->width) * h * 4 > kMaxDataSize) return fail(why, "image larger than the limit");
  // All 256 four-byte entries must be present, so any index byte finds its colour without a check
  // in the copy loop.
  if (sh->bits == 8 && uint64_t(sh->palette_at) + kPalette > len) return fail(why, "palette truncated");
  const uint64_t start = sh->off_bits;
  // The last row counts without its padding: a 5x2 image at 24 bits needs 16 + 15 = 31 bytes from
  // off_bits.
  const uint64_t need = start + uint64_t(row_bytes(*sh)) * (h - 1) + (sh->bits == 8 ? 1 : 3) * uint64_t(sh->width);
  if (start > len || need > len) return fail(why, "pixel rows past the end of the file");
  return true;
}

bool DecodeBmpToBuffer(const uint8_t* data, size_t len, CBuffer* dest, std::string* why) {
  BmpShell sh;
  if (!ReadBmpShell(data, len, &sh, why)) return false;
  if (!dest || !dest->m_pcPix || dest->m_wBytesPerPixel != 4) return fail(why, "destination is not a 32-bit buffer");
  // A view of the file's rows with its header height as the signed row count: bottom-up rows
  // (positive height) are read from the last one upward and land upright.
  const int64_t rows = sh.height;
  const int64_t h = rows < 0 ? -rows : rows;
  // When the destination is larger than the image, its remaining rows and columns are left as they
  // were.
  const int64_t n = std::min<int64_t>(h, dest->Height());
  const int64_t w = std::min<int64_t>(sh.width, dest->Width());
  const uint8_t* src = data + sh.off_bits;
  const uint8_t* pal = data + sh.palette_at;
  const size_t pitch = row_bytes(sh);
  for (int64_t r = 0; r < n; ++r) {
    // With a stored height of 3, destination row 0 reads file row 2; with -3 it reads file row 0.
    const uint8_t* s = src + size_t(rows > 0 ? h - 1 - r : r) * pitch;
    uint8_t* o = dest->m_pcPix + size_t(r) * size_t(dest->m_nPitch);
    for (int64_t x = 0; x < w; ++x, o += 4) {
      const uint8_t* c = sh.bits == 8 ? pal + size_t(s[x]) * 4 : s + x * 3;
      o[0] = c[0];
      o[1] = c[1];
      o[2] = c[2];
    }
  }
  return true;
}

int LoadBmpToBuffer(const std::string& name, CBuffer* dest) {
  auto file = LoadGrpFile(name);
  if (!file) return 0;
  // No reason is asked for here, so a missing file and a malformed one both give the same 0.
  return DecodeBmpToBuffer(file->data(), file->size(), dest) ? 1 : 0;
}
