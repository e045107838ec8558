// The packed container's first decoder, the reference the fast one must match byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ref {
int64_t HuffmanDecode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap);
}  // namespace ref
