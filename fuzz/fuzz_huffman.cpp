// The packed container: any bytes decode to N bytes or fail, within the input and the output.
#include <cstdint>
#include <vector>

#include "archive/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t n = HuffmanDecodedSize(data, size);
  // The fuzzer's output block: as large as the container asks, up to 1 MiB, and one byte less
  // now and then so the capacity check is exercised too.
  size_t cap = n < 0 ? 0 : size_t(std::min<int64_t>(n, 1 << 20));
  if (size > 5 && (data[4] & 1) && cap > 0) --cap;
  std::vector<uint8_t> out(cap);
  int64_t r = HuffmanDecode(data, size, out.data(), out.size());
  if (r != -1 && r != n) __builtin_trap();
  return 0;
}
