// Code page 932 (Shift-JIS) conversion, used only at the edges: window title, boxes, fonts,
// file names. Inside the engine text stays CP932 bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// CP932 bytes to UTF-8; bytes that do not convert become U+FFFD.
std::string sjis_to_utf8(std::string_view sjis);
// UTF-8 to CP932; characters with no CP932 form are dropped.
std::string utf8_to_sjis(std::string_view utf8);
// True for the bytes that start a two-byte character as the script reader sees them.
inline bool is_sjis_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }
// The longest prefix of the n bytes of text within max bytes that ends on a character boundary.
size_t sjis_prefix(const char* text, size_t n, size_t max);

}  // namespace plat

// Literals of our UTF-8 sources as the engine's CP932 text.
inline std::string SJ(std::string_view utf8) { return plat::utf8_to_sjis(utf8); }
