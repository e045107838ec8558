/*
 * Checks a mask's header and size, then copies its thresholds; the output is untouched unless all
 * checks pass.
 */
#include "gfx/msk_decoder.h"

#include "archive/bytes.h"

bool DecodeMsk(const uint8_t* data, size_t len, MskImage* out, std::string* why) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (!data || len < 54) return fail("header truncated (" + std::to_string(len) + " bytes, 54 needed)");
  const int32_t w = read_le32s(data + 18), h = read_le32s(data + 22);
  const uint16_t bits = read_le16(data + 28);
  if (bits != 8) return fail("mask of " + std::to_string(bits) + " bits per pixel, 8 expected");
  // INT32_MIN is refused along with zero, as its magnitude does not fit the signed 32-bit height.
  if (w <= 0 || h == 0 || h == INT32_MIN) return fail("bad mask size " + std::to_string(w) + "x" + std::to_string(h));
  const uint64_t count = uint64_t(w) * uint64_t(h < 0 ? -int64_t(h) : h);
  // The subtraction cannot wrap, since len is at least 54 here. Bytes after the thresholds are
  // ignored.
  if (count > kMaxDataSize || count > len - 54) return fail("thresholds past the end of the file");
  out->width = w;
  out->height = h;
  out->bytes.assign(data + 54, data + 54 + count);
  return true;
}
