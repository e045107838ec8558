// The small text and number operations shared by the script reader, the interpreter and the
// commands. Texts are CP932 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The engine's lead-byte rule: 0x81-0x9F and 0xE0-0xEF (0xF0-0xFC are not lead bytes).
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Advances to the next CR LF pair or the terminating NUL; the cursor is left on the CR.
void SkipToLineEnd(const char*& cursor);
// Advances over spaces and tabs and returns the first other byte.
char SkipBlanks(const char*& cursor);

// Integer literal: optional '-' or '~', then hexadecimal after 0x/0X, else decimal; the magnitude
// saturates at 2147483647 before the sign character is applied.
int32_t ParseInteger(std::string_view text, int32_t* out = nullptr);
// Decimal real text to a 32-bit float, independent of the locale.
float ParseReal(std::string_view text, float* out = nullptr);
int FindDot(std::string_view text);
// The `str` form of a real: sign, integer part, the full-width point, six fraction digits.
std::string RealToText(float x);
// Two-byte characters to their single-byte forms (code page 932 widths).
std::string ToHalfWidth(std::string_view source);
// ASCII 0x20-0x7E to their full-width forms; two-byte characters are copied unchanged.
std::string ToFullWidth(std::string_view source);

// Float to int32 truncating towards zero, saturating at the range ends, NaN as 0.
int32_t SaturateToInt32(double v);
// Cuts a text to at most max bytes without splitting a two-byte character.
void CutOnCharBoundary(std::string& text, size_t max);
// ASCII-only case-insensitive equality.
bool EqualsNoCase(std::string_view a, std::string_view b);
