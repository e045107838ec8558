/*
 * Walks a file name character by character from its first byte, so that the second byte of a
 * two-byte character is stepped over and not taken for a separator.
 */
#include "platform/name_chars.h"

namespace plat {
namespace {

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

size_t name_char_len(std::string_view name, size_t i) {
  // A lead byte at the very end counts as one byte, so a walk never steps past the end.
  if (i + 1 < name.size() && is_lead(static_cast<unsigned char>(name[i])) &&
      is_trail(static_cast<unsigned char>(name[i + 1])))
    return 2;
  return 1;
}

size_t last_name_separator(std::string_view name) {
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < name.size(); i += name_char_len(name, i))
    if (is_separator(name[i])) last = i;
  return last;
}

bool has_name_separator(std::string_view name) { return last_name_separator(name) != std::string_view::npos; }

std::string name_with_slashes(std::string_view name) {
  std::string r(name);
  for (size_t i = 0; i < r.size(); i += name_char_len(r, i))
    if (r[i] == '\\') r[i] = '/';
  return r;
}

}  // namespace plat
