// Our own archive packer: the 273-byte header, 40-byte index entries, members stored as they are.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VkpMember {
  std::string name;  // CP932 bytes, at most 31
  std::vector<uint8_t> data;
};

// The archive bytes; false with a reason when a name does not fit its 32-byte field or the
// archive would pass 4 GiB.
bool WriteVkp(const std::vector<VkpMember>& members, std::vector<uint8_t>* out, std::string* why);
