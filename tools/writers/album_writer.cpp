/*
 * Lays all rows out in one zero-filled buffer, so bytes that are not written stay 0, and counts
 * runs of equal groups on the way; the two trailing counts take the caller's values when given.
 */
#include "tools/writers/album_writer.h"

#include <algorithm>
#include <cstring>

namespace {
void put32(Bytes& b, size_t at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(u >> (8 * i));
}
}  // namespace

Bytes WriteAlbumList(const std::vector<AlbumRowSpec>& rows, std::optional<int32_t> row_count,
                     std::optional<int32_t> group_count) {
  Bytes b(rows.size() * 48 + 8, 0);
  int32_t runs = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t* row = &b[i * 48];
    std::memcpy(row, rows[i].name.data(), std::min<size_t>(rows[i].name.size(), 32));
    put32(b, i * 48 + 36, rows[i].group);
    put32(b, i * 48 + 44, rows[i].value);
    // Only neighbours are compared: groups 1, 1, 2, 1 count as three runs.
    if (i == 0 || rows[i].group != rows[i - 1].group) ++runs;
  }
  put32(b, rows.size() * 48, row_count.value_or(int32_t(rows.size())));
  put32(b, rows.size() * 48 + 4, group_count.value_or(runs));
  return b;
}
