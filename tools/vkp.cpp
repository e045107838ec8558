// vkp: lists, extracts, unpacks and packs game archives, and packs and unpacks the Huffman
// container, with the engine's own reader and decoder and our own writers.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archive/arc.h"
#include "archive/bytes.h"
#include "archive/grp_file.h"
#include "archive/huffman.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "tools/tool_io.h"
#include "tools/usage.h"
#include "tools/writers/huffman_encode.h"
#include "tools/writers/vkp_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProg = "vkp";

constexpr const char* kUsage =
    "usage: vkp list A.VKP                    (NAME<TAB>SIZE<TAB>OFFSET, the file offset)\n"
    "       vkp extract A.VKP NAME [OUT]\n"
    "       vkp unpack A.VKP DIR\n"
    "       vkp pack [--huffman] OUT.VKP FILE...  (--huffman stores each file packed as NAME.cmp;\n"
    "                                            .cmp and .SCR files, packed already, and the\n"
    "                                            lists' .dat files, read unpacked, as they are)\n"
    "       vkp huff-encode IN OUT\n"
    "       vkp huff-decode IN OUT\n";

int usage() { return usage_error(kProg, "", kUsage); }

// Only ASCII letters are raised, and only from the last dot on: "list.old.dat" gives ".DAT". A
// name without a dot gives an empty string, which matches none of the kinds stored as they are.
std::string upper_extension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return ext;
}

// Members that hold a packed container already: the graphics' ".cmp" and the scripts' ".SCR";
// and the galleries' lists (".dat"), which the engine reads as they are stored.
bool stored_as_is(const std::string& name) {
  const std::string ext = upper_extension(name);
  return ext == ".CMP" || ext == ".SCR" || ext == ".DAT";
}

// Archive names are in CP932, so every name that reaches the terminal or the file system goes
// through here first.
std::string shown(std::string_view name) { return plat::sjis_to_utf8(name); }

// Opens an archive and checks that every member lies inside the file.
bool open_checked(const std::string& path, CArc& arc, std::string* why) {
  // The header is read by hand before CArc opens the file, so that a short file or a bad index
  // gets its own reason.
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *why = std::strerror(errno);
    return false;
  }
  uint8_t header[CArc::kHeaderSize];
  size_t got = std::fread(header, 1, sizeof header, f);
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  // Must come before the index check, whose subtraction would wrap for a file smaller than the
  // header.
  if (got < sizeof header) {
    *why = "shorter than the 273-byte archive header";
    return false;
  }
  // The index size is the little-endian 32-bit number at byte 8 of the header. In a file of 1000
  // bytes it may be at most 727, which is 1000 less the 273 of the header.
  uint32_t index = read_le32(header + 8);
  if (uint64_t(index) > uint64_t(size) - CArc::kHeaderSize) {
    *why = "index of " + std::to_string(index) + " bytes past the end of the file";
    return false;
  }
  if (!arc.Open(path.c_str(), 0)) {
    *why = "cannot read the archive";
    return false;
  }
  // With every span checked here, the commands can use sizes and offsets from the index without
  // checking them again. The archive stays open for the caller.
  for (int32_t i = 0; i < arc.Count(); ++i) {
    uint64_t at;
    if (!arc.MemberSpan(i, &at)) {
      *why = "member " + shown(arc.Entry(i).name) + " lies past the end of the file";
      return false;
    }
  }
  return true;
}

int cmd_list(const std::string& path) {
  CArc arc;
  std::string why;
  if (!open_checked(path, arc, &why)) return tool_fail(kProg, path, why);
  std::string out;
  for (int32_t i = 0; i < arc.Count(); ++i) {
    ArcEntry e = arc.Entry(i);
    uint64_t at = 0;
    // The result needs no test, because open_checked has already refused an archive where this
    // fails.
    arc.MemberSpan(i, &at);
    out += shown(e.name) + "\t" + std::to_string(e.size) + "\t" + std::to_string(at) + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

// A negative size means there is no such member. The read must return exactly the stated size, so
// a short read counts as a failure.
bool read_member(CArc& arc, const std::string& name, std::vector<uint8_t>* data) {
  int32_t size = arc.GetSize(name.c_str());
  if (size < 0) return false;
  data->assign(size_t(size), 0);
  return arc.ReadMember(name.c_str(), data->data()) == size;
}

int cmd_extract(const std::string& path, const std::string& name, std::string out) {
  CArc arc;
  std::string why;
  if (!open_checked(path, arc, &why)) return tool_fail(kProg, path, why);
  // The name is tried byte for byte first, then converted from UTF-8 to CP932, so a Japanese name
  // typed in a UTF-8 terminal finds its member.
  std::string key = name;
  if (arc.Find(key.c_str()) < 0) key = plat::utf8_to_sjis(name);
  if (arc.Find(key.c_str()) < 0) return tool_fail(kProg, path, "no member named " + name);
  std::vector<uint8_t> data;
  if (!read_member(arc, key, &data)) return tool_fail(kProg, path, "cannot read member " + name);
  // Uses the name as typed, not the CP932 key, and drops any folder part so that the file lands in
  // the current folder.
  if (out.empty()) out = fs::path(name).filename().string();
  if (!tool_write(out, data, &why)) return tool_fail(kProg, out, why);
  return 0;
}

int cmd_unpack(const std::string& path, const std::string& dir) {
  CArc arc;
  std::string why;
  if (!open_checked(path, arc, &why)) return tool_fail(kProg, path, why);
  // All names are checked before the folder is made or a file written, so an archive with a bad
  // name leaves nothing behind.
  std::set<std::string> seen;
  for (int32_t i = 0; i < arc.Count(); ++i) {
    std::string n = shown(arc.Entry(i).name);
    // Names come from the archive and become paths. With separators refused, each file lands
    // directly in the folder given.
    if (!plat::is_safe_relative_name(n) || n.find_first_of("/\\") != std::string::npos || n.empty() || n == ".")
      return tool_fail(kProg, path, "member name '" + n + "' is not a plain file name");
    // Compares the converted names exactly: a second "a.bmp" is refused because it would overwrite
    // the first, while "A.BMP" beside "a.bmp" passes.
    if (!seen.insert(n).second) return tool_fail(kProg, path, "member name '" + n + "' appears twice");
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return tool_fail(kProg, dir, ec.message());
  for (int32_t i = 0; i < arc.Count(); ++i) {
    ArcEntry e = arc.Entry(i);
    std::vector<uint8_t> data(e.size);
    // By position, so that names differing only in case each get their own bytes.
    if (arc.ReadEntry(i, data.data()) != int64_t(e.size))
      return tool_fail(kProg, path, "cannot read member " + shown(e.name));
    std::string out = (fs::path(dir) / shown(e.name)).string();
    if (!tool_write(out, data, &why)) return tool_fail(kProg, out, why);
  }
  return 0;
}

// Equal apart from ASCII case: "BG.cmp" and "bg.CMP" clash. This is stricter than the check in
// cmd_unpack, which lets such a pair through.
bool names_clash(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto f = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
    if (f(static_cast<unsigned char>(a[i])) != f(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Every member is read, and packed if asked, in memory before the output is touched; an unreadable
// input or a clash ends the command with an existing archive unchanged.
int cmd_pack(bool huffman, const std::string& out, const std::vector<std::string>& files) {
  std::vector<VkpMember> members;
  std::string why;
  for (const auto& f : files) {
    auto data = tool_read(f, &why);
    if (!data) return tool_fail(kProg, f, why);
    // Folders are dropped from the member name, so a/x.abm and b/x.abm cannot go into one archive.
    std::string name = plat::utf8_to_sjis(fs::path(f).filename().string());
    if (huffman && !stored_as_is(name)) {
      name = PackedName(name);
      *data = HuffmanEncode(*data);
    }
    // Runs after the renaming above, so it compares the names as they will be stored.
    for (const auto& m : members)
      if (names_clash(m.name, name)) return tool_fail(kProg, f, "member name '" + shown(name) + "' given twice");
    members.push_back({name, std::move(*data)});
  }
  std::vector<uint8_t> bytes;
  if (!WriteVkp(members, &bytes, &why)) return tool_fail(kProg, out, why);
  if (!tool_write(out, bytes, &why)) return tool_fail(kProg, out, why);
  return 0;
}

// Both directions build the whole result in memory and share the one write at the end, so a failed
// decode leaves the output file alone.
int cmd_huff(bool encode, const std::string& in, const std::string& out) {
  std::string why;
  auto data = tool_read(in, &why);
  if (!data) return tool_fail(kProg, in, why);
  std::vector<uint8_t> result;
  if (encode) {
    if (data->size() > 0xFFFFFFFFull) return tool_fail(kProg, in, "larger than 4 GiB");
    result = HuffmanEncode(*data);
  } else {
    int64_t n = HuffmanDecodedSize(data->data(), data->size());
    if (n < 0) return tool_fail(kProg, in, "shorter than the 4-byte length of a packed container");
    // The size is whatever the input's first 4 bytes state, so it is held to the limit before that
    // much memory is taken.
    if (uint64_t(n) > kMaxDataSize)
      return tool_fail(kProg, in, "states " + std::to_string(n) + " decoded bytes, more than the limit");
    result.assign(size_t(n), 0);
    // The decoder must produce exactly the stated number of bytes; fewer means the packed data
    // ended early or is broken.
    if (HuffmanDecode(data->data(), data->size(), result.data(), result.size()) != n)
      return tool_fail(kProg, in, "packed data is truncated or malformed");
  }
  if (!tool_write(out, result, &why)) return tool_fail(kProg, out, why);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (help_asked(argc, argv)) return usage_shown(kUsage);
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return usage();
  const std::string& cmd = a[0];
  if (cmd == "list" && a.size() == 2) return cmd_list(a[1]);
  // An empty output name tells cmd_extract to derive one from the member name.
  if (cmd == "extract" && (a.size() == 3 || a.size() == 4)) return cmd_extract(a[1], a[2], a.size() == 4 ? a[3] : "");
  if (cmd == "unpack" && a.size() == 3) return cmd_unpack(a[1], a[2]);
  if (cmd == "pack" && a.size() >= 2) {
    bool huffman = a[1] == "--huffman";
    // Index of the output name. With --huffman it is a[2] and the files start at a[3]; without it
    // they are a[1] and a[2].
    size_t first = huffman ? 2 : 1;
    if (a.size() < first + 1) return usage();
    return cmd_pack(huffman, a[first], std::vector<std::string>(a.begin() + ptrdiff_t(first) + 1, a.end()));
  }
  if (cmd == "huff-encode" && a.size() == 3) return cmd_huff(true, a[1], a[2]);
  if (cmd == "huff-decode" && a.size() == 3) return cmd_huff(false, a[1], a[2]);
  // Unknown commands and known ones with the wrong number of arguments both end here, with exit
  // status 2.
  return usage();
}
