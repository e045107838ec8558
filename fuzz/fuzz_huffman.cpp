// The packed container: any bytes decode to N bytes or fail, within the input and the output, and
// the fast decoder (with its own choice of stretches and with forced cuts) gives the plain one's
// result and bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "archive/huffman.h"
#include "tests/archive/huffman_ref.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int64_t n = HuffmanDecodedSize(data, size);
  // The fuzzer's output block: as large as the container asks, up to 1 MiB, and one byte less
  // now and then so the capacity check is exercised too.
  size_t cap = n < 0 ? 0 : size_t(std::min<int64_t>(n, 1 << 20));
  if (size > 5 && (data[4] & 1) && cap > 0) --cap;
  std::vector<uint8_t> want(cap, 0xA5), got(cap, 0xA5), cut(cap, 0xA5);
  const int64_t r = ref::HuffmanDecode(data, size, want.data(), want.size());
  if (r != -1 && r != n) __builtin_trap();
  if (HuffmanDecode(data, size, got.data(), got.size()) != r || got != want) __builtin_trap();
  // Two to four lanes, the cuts anywhere from every bit to every 64th.
  const int lanes = size > 6 ? 2 + data[5] % 3 : 2;
  const uint64_t align = size > 6 ? 1 + data[6] % 64 : 1;
  if (HuffmanDecodeLanes(data, size, cut.data(), cut.size(), lanes, align) != r || cut != want) __builtin_trap();
  return 0;
}
