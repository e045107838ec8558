// Where a Shift-JIS file name separates its folders. The second byte of many two-byte characters
// (表, ソ, 十, 能, ...) is 0x5C, the backslash; only a backslash at a single-byte position is a
// separator.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// Bytes of the character at i: 2 for a CP932 lead byte followed by a trail byte, else 1.
size_t name_char_len(std::string_view name, size_t i);
// The position of the last '\' or '/' that separates folders, or npos.
size_t last_name_separator(std::string_view name);
bool has_name_separator(std::string_view name);
// The separators as '/', trail bytes kept.
std::string name_with_slashes(std::string_view name);

}  // namespace plat
