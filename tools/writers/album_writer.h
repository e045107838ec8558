// The galleries' list files ("cglist%02d.dat", "hmlist%02d.dat"): 48-byte rows (name, unlocked
// 0, group, reserved, value), then the row count and the group count as the last two int32.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/writers/image_writers.h"

struct AlbumRowSpec {
  std::string name;  // CP932, at most 31 bytes (a longer one fills the field with no NUL)
  int32_t group = 0;
  int32_t value = 0;
};

// The list with its counts: the rows' own number and the runs of group numbers, unless given.
Bytes WriteAlbumList(const std::vector<AlbumRowSpec>& rows, std::optional<int32_t> row_count = std::nullopt,
                     std::optional<int32_t> group_count = std::nullopt);
