/*
 * Packs named members into one archive: header, index, then the data back to back. WriteVkp checks
 * names and total size before touching the output, so a failure leaves it unchanged.
 */
#include "tools/writers/vkp_writer.h"

#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

bool WriteVkp(const std::vector<VkpMember>& members, std::vector<uint8_t>* out, std::string* why) {
  const uint64_t index = uint64_t(members.size()) * 40;
  uint64_t total = 273 + index;
  for (const auto& m : members) {
    // At most 31 bytes leaves a zero after the name in its 32-byte field.
    if (m.name.empty() || m.name.size() > 31 || m.name.find('\0') != std::string::npos) {
      if (why) *why = "member name '" + m.name + "' does not fit (1 to 31 bytes)";
      return false;
    }
    total += m.data.size();
  }
  // Keeps the 32-bit casts below lossless.
  if (total > 0xFFFFFFFFull) {
    if (why) *why = "archive larger than 4 GiB";
    return false;
  }
  out->assign(273 + size_t(index), 0);
  const uint32_t base = static_cast<uint32_t>(273 + index);
  put32(out->data() + 4, base);
  put32(out->data() + 8, static_cast<uint32_t>(index));
  uint32_t offset = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    uint8_t* e = out->data() + 273 + i * 40;
    std::memcpy(e, members[i].name.data(), members[i].name.size());
    // Offsets count from the end of the index. With members of 5 and 3 bytes, data starts at 353
    // and the offsets are 0 and 5.
    put32(e + 32, offset);
    put32(e + 36, static_cast<uint32_t>(members[i].data.size()));
    offset += static_cast<uint32_t>(members[i].data.size());
  }
  for (const auto& m : members) out->insert(out->end(), m.data.begin(), m.data.end());
  return true;
}
