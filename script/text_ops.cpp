/*
 * Moves a cursor over raw CP932 lines, turns literals into numbers and reals back into text, and
 * maps characters between one-byte and two-byte forms. The only lasting state is one set of width
 * tables, built on first use and then read by both width conversions. Unusable or oversized
 * numbers give zero or a range end instead of an error.
 */
#include "script/text_ops.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/cp932.h"

// A CR or LF alone does not stop the scan. cursor[1] is read only when cursor[0] is a CR, so the
// read never passes the NUL.
void SkipToLineEnd(const char*& cursor) {
  while (*cursor && !(cursor[0] == '\r' && cursor[1] == '\n')) ++cursor;
}

char SkipBlanks(const char*& cursor) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  return *cursor;
}

int32_t ParseInteger(std::string_view text, int32_t* out) {
  size_t i = 0;
  char sign = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '~')) sign = text[i++];
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  int64_t mag = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    mag = mag * base + d;
    // Clamping at each digit keeps the next mag * base + d within 64 bits, however long the
    // literal is.
    if (mag > 2147483647) mag = 2147483647;
  }
  int32_t v = static_cast<int32_t>(mag);
  // After the clamp '-' reaches -2147483647 at lowest, while '~' can reach -2147483648; "~5" gives
  // -6.
  if (sign == '-') v = -v;
  else if (sign == '~') v = ~v;
  if (out) *out = v;
  return v;
}

float ParseReal(std::string_view text, float* out) {
  size_t i = 0;
  // from_chars accepts a leading '-' but not a '+', so the plus is stepped over here.
  if (i < text.size() && text[i] == '+') ++i;
  float v = 0.0f;
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), v);
  // Text without a number and values outside the float range end as 0. Characters after a number
  // are ignored: "1.5x" gives 1.5.
  if (r.ec != std::errc()) v = 0.0f;
  if (out) *out = v;
  return v;
}

int FindDot(std::string_view text) {
  size_t p = text.find('.');
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

std::string RealToText(float x) {
  std::string r;
  double a = x;
  if (std::isnan(a)) a = 0.0;
  if (a < 0) {
    r += '-';
    a = -a;
  }
  if (std::isinf(a)) a = std::numeric_limits<float>::max();
  double ip = std::floor(a);
  double frac = a - ip;
  // The integer part of a float is exact in a double, and printed exactly.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, ip, std::chars_format::fixed, 0);
  r.append(buf, res.ptr);
  r += "\x81\x44";
  // Digits are cut, not rounded: 0.7f is held as 0.69999998..., so its fraction prints as 699999.
  int64_t f = static_cast<int64_t>(frac * 1000000.0);
  if (f > 999999) f = 999999;
  char digits[8];
  for (int k = 5; k >= 0; --k) {
    digits[k] = static_cast<char>('0' + f % 10);
    f /= 10;
  }
  r.append(digits, 6);
  return r;
}

namespace {

// Full-width forms of ASCII 0x20..0x7E and of the half-width katakana 0xA1..0xDF, as CP932 pairs.
struct WidthTables {
  std::array<uint16_t, 95> ascii{};
  std::array<uint16_t, 63> kana{};
  WidthTables() {
    std::string fw;
    for (int c = 0x21; c <= 0x7E; ++c) {
      // The full-width forms follow ASCII order from U+FF01 for '!', so 'A' is U+FF21, built below
      // as the UTF-8 bytes EF BC A1.
      uint32_t u = 0xFF01 + (c - 0x21);
      fw.clear();
      fw += static_cast<char>(0xE0 | (u >> 12));
      fw += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      fw += static_cast<char>(0x80 | (u & 0x3F));
      std::string s = plat::utf8_to_sjis(fw);
      // A result that is not exactly two bytes is stored as 0, which ToFullWidth reads as no
      // mapping.
      ascii[c - 0x20] = s.size() == 2 ? static_cast<uint16_t>((static_cast<uint8_t>(s[0]) << 8) | static_cast<uint8_t>(s[1])) : 0;
    }
    ascii[0] = 0x8140;
    // The forms the code page tables give outside the plain full-width block.
    ascii['"' - 0x20] = 0x8168;
    ascii['\'' - 0x20] = 0x8166;
    ascii['\\' - 0x20] = 0x815F;
    ascii['~' - 0x20] = 0x8160;
    ascii['`' - 0x20] = 0x814D;
    std::string k = plat::utf8_to_sjis(
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
    for (size_t i = 0; i < kana.size() && 2 * i + 1 < k.size(); ++i)
      kana[i] = static_cast<uint16_t>((static_cast<uint8_t>(k[2 * i]) << 8) | static_cast<uint8_t>(k[2 * i + 1]));
  }
};

const WidthTables& Tables() {
  static const WidthTables t;
  return t;
}

}  // namespace

std::string ToHalfWidth(std::string_view source) {
  const WidthTables& t = Tables();
  std::string out;
  // Each step takes two bytes, so the source must hold two-byte characters only; a single-byte one
  // would shift every later pair.
  for (size_t i = 0; i < source.size(); i += 2) {
    if (source[i] == 0) break;
    if (i + 1 >= source.size() || source[i + 1] == 0) break;  // a lone byte has no pair
    uint16_t pair = static_cast<uint16_t>((static_cast<uint8_t>(source[i]) << 8) | static_cast<uint8_t>(source[i + 1]));
    char single = source[i + 1];
    for (size_t c = 0; c < t.ascii.size(); ++c)
      if (t.ascii[c] == pair) single = static_cast<char>(0x20 + c);
    for (size_t c = 0; c < t.kana.size(); ++c)
      if (t.kana[c] == pair) single = static_cast<char>(0xA1 + c);
    out += single;
  }
  return out;
}

std::string ToFullWidth(std::string_view source) {
  const WidthTables& t = Tables();
  std::string out;
  for (size_t i = 0; i < source.size() && source[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    // A lead byte at the end or before a NUL has no partner and is copied alone, as are half-width
    // katakana, which are not lead bytes.
    if (IsSjisLeadByte(c) && i + 1 < source.size() && source[i + 1]) {
      out += source[i];
      out += source[++i];
    } else if (c >= 0x20 && c <= 0x7E && t.ascii[c - 0x20]) {
      out += static_cast<char>(t.ascii[c - 0x20] >> 8);
      out += static_cast<char>(t.ascii[c - 0x20] & 0xFF);
    } else {
      out += source[i];
    }
  }
  return out;
}

int32_t SaturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  // The range ends are tested before the cast because converting an out-of-range double to int32_t
  // is undefined.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return static_cast<int32_t>(-2147483647 - 1);
  return static_cast<int32_t>(v);
}

// The walk starts at the front because a trail byte can have the value of a lead byte. Two
// two-byte characters cut to 3 bytes leave 2.
void CutOnCharBoundary(std::string& text, size_t max) {
  if (text.size() <= max) return;
  size_t i = 0;
  while (i < max) {
    size_t w = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + w > max) break;
    i += w;
  }
  text.resize(i);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
