/*
 * Finds a graphics file by trying its sources in order and returns the bytes, decoded where they
 * were packed. LoadGrpFileFrom does the choosing; ReadLooseFile, ReadWholeMember and
 * UnpackContainer each check a length against kMaxDataSize before loading or allocating, and their
 * failures come back as nullopt.
 */
#include "archive/grp_file.h"

#include <sys/stat.h>

#include "archive/arc.h"
#include "archive/bytes.h"
#include "archive/huffman.h"
#include "platform/files.h"
#include "platform/name_chars.h"

std::string PackedName(const std::string& name) {
  size_t slash = plat::last_name_separator(name);
  size_t dot = name.find_last_of('.');
  // A dot before the last separator belongs to a folder: "a.b\ev01" becomes "a.b\ev01.cmp", not
  // "a.cmp".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ".cmp";
  return name.substr(0, dot) + ".cmp";
}

std::optional<std::vector<uint8_t>> ReadLooseFile(const std::string& engine_path) {
  auto host = plat::resolve_inside(engine_path);
  if (!host) return std::nullopt;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kMaxDataSize)
    return std::nullopt;
  return plat::read_file(*host);
}

std::optional<std::vector<uint8_t>> ReadWholeMember(CArc* arc, const std::string& name) {
  if (!arc) return std::nullopt;
  int32_t size = arc->GetSize(name.c_str());
  if (size < 0 || size_t(size) > kMaxDataSize) return std::nullopt;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  // A zero-length member succeeds with an empty vector, since ReadMember returns 0 for it.
  if (arc->ReadMember(name.c_str(), data.data()) != size) return std::nullopt;
  return data;
}

std::optional<std::vector<uint8_t>> UnpackContainer(const std::vector<uint8_t>& packed) {
  int64_t n = HuffmanDecodedSize(packed.data(), packed.size());
  if (n < 0 || uint64_t(n) > kMaxDataSize) return std::nullopt;
  std::vector<uint8_t> out(static_cast<size_t>(n));
  if (HuffmanDecode(packed.data(), packed.size(), out.data(), out.size()) != n) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> LoadGrpFileFrom(CArc* arc, const std::string& name) {
  if (!plat::is_safe_relative_name(name)) return std::nullopt;
  std::string loose = "grp\\" + name;
  if (plat::file_exists(loose)) {
    auto data = ReadLooseFile(loose);
    // A loose file that exists settles the matter: when it is unreadable or empty, the archive is
    // not tried.
    if (!data || data->empty()) return std::nullopt;
    return data;
  }
  if (!arc) return std::nullopt;
  // Likewise, a plain member that is found but fails to read does not fall through to the packed
  // one.
  if (arc->Find(name.c_str()) >= 0) return ReadWholeMember(arc, name);
  std::string packed_name = PackedName(name);
  if (arc->Find(packed_name.c_str()) < 0) return std::nullopt;
  auto packed = ReadWholeMember(arc, packed_name);
  if (!packed) return std::nullopt;
  return UnpackContainer(*packed);
}

std::optional<std::vector<uint8_t>> LoadGrpFile(const std::string& name) { return LoadGrpFileFrom(g_pArcGrp, name); }
