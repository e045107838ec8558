// The archive reader over any file: header, index, lookups of the stored names and reads of
// every member.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "archive/arc.h"

namespace {

// One anonymous file serves every input of the process.
int memory_file() {
  static int fd = memfd_create("qor_fuzz_arc", 0);
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memory_file();
  // Emptied first, or the tail of a longer earlier input would stay behind a shorter one.
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (size && pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
  // The archive opens by path, and this one leads to the anonymous file.
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  CArc arc;
  if (!arc.Open(path.c_str(), 0)) return 0;
  const int32_t n = arc.Count();
  for (int32_t i = 0; i < n && i < 64; ++i) {
    std::string name(arc.Entry(i).name);
    int32_t size_of = arc.GetSize(name.c_str());
    // The size comes from the input, so it is capped at 1 MiB before allocating.
    if (size_of >= 0 && size_of <= (1 << 20)) {
      std::vector<uint8_t> buf(static_cast<size_t>(size_of));
      arc.ReadMember(name.c_str(), buf.data());
      if (auto s = arc.SeekMember(name.c_str())) {
        // Under 128 bytes, a member has fewer than 64 left after its middle, so this read asks
        // past the end.
        uint8_t tmp[64];
        s->Seek(size_of / 2, 0);
        s->Read(tmp, sizeof tmp);
      }
    }
    std::string other = name;
    // Flips the case of ASCII letters ('A' 0x41 becomes 'a' 0x61) and alters every other byte.
    for (char& c : other) c = char(c ^ 0x20);
    arc.Find(other.c_str());
  }
  arc.Close();
  arc.Reopen();
  arc.Find("x");
  return 0;
}
