/*
 * Turns a gallery kind and category into a checked list in memory. The file name is built first,
 * the bytes come from a loose file or else the archive, and the parser copies the rows and derives
 * the thumbnails from them. The caller's list is replaced after every check has passed, so a
 * failure leaves it as it was.
 */
#include "screens/album_list.h"

#include <cstdio>
#include <cstring>

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace {
constexpr size_t kRow = sizeof(AlbumEntry);

int32_t int_at(const std::vector<uint8_t>& d, size_t at) {
  // Low byte first; the caller must make sure that four bytes exist from `at` on.
  uint32_t v = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
  return static_cast<int32_t>(v);
}

// `count` rows from offset 0, each name ended inside its field.
bool read_rows(const std::vector<uint8_t>& d, int32_t count, std::vector<AlbumEntry>* rows) {
  // Checked in 64 bits before the resize, so a huge count can neither wrap nor allocate. Two rows
  // need 2 * 48 + 8 = 104 bytes, the 8 being the two counts at the end.
  if (count < 0 || uint64_t(count) * kRow + 8 > d.size()) return false;
  rows->resize(size_t(count));
  for (size_t i = 0; i < size_t(count); ++i) {
    std::memcpy(&(*rows)[i], d.data() + i * kRow, kRow);
    // The name is later used as a C string, so one without a terminator would be read past its
    // field.
    if (std::memchr((*rows)[i].name, 0, sizeof(AlbumEntry::name)) == nullptr) return false;
    (*rows)[i].unlocked = 0;
  }
  return true;
}
}  // namespace

bool ParseAlbumList(const std::vector<uint8_t>& data, AlbumKind kind, AlbumList* list) {
  if (data.size() < 8) return false;
  AlbumList out;
  const int32_t last = int_at(data, data.size() - 4);
  if (kind == AlbumKind::kScene) {
    // The scene reader takes only the scene count; row k is scene k.
    if (!read_rows(data, last, &out.rows)) return false;
    for (int32_t k = 0; k < last; ++k) out.items.push_back({k, 1});
  } else {
    const int32_t rows = int_at(data, data.size() - 8);
    if (!read_rows(data, rows, &out.rows)) return false;
    for (int32_t r = 0; r < rows; ++r) {
      // Only neighbours are compared: groups 5, 5, 7, 5 give the items {0, 2}, {2, 1} and {3, 1}.
      if (r == 0 || out.rows[size_t(r)].group != out.rows[size_t(r) - 1].group) out.items.push_back({r, 0});
      ++out.items.back().rows;
    }
    // The resize may shorten the list, dropping the last runs, but must not lengthen it, as that
    // would add items with no rows.
    if (last < 0 || size_t(last) > out.items.size()) return false;
    out.items.resize(size_t(last));
  }
  *list = std::move(out);
  return true;
}

std::string AlbumListName(AlbumKind kind, int category) {
  char name[32];
  std::snprintf(name, sizeof name, kind == AlbumKind::kCg ? "cglist%02d.dat" : "hmlist%02d.dat", category);
  return name;
}

bool AlbumListExists(AlbumKind kind, int category) {
  const std::string name = AlbumListName(kind, category);
  if (plat::file_exists(name)) return true;
  return g_pArcScr && g_pArcScr->GetSize(name.c_str()) != -1;
}

bool LoadAlbumList(AlbumKind kind, int category, HWND owner, AlbumList* list) {
  const std::string name = AlbumListName(kind, category);
  std::optional<std::vector<uint8_t>> data;
  // A loose file settles the matter: if it is damaged, the archive is not tried.
  if (plat::file_exists(name)) data = ReadLooseFile(name);
  else data = ReadWholeMember(g_pArcScr, name);
  if (!data || !ParseAlbumList(*data, kind, list)) {
    plat::message_box(owner,
                      SJ(kind == AlbumKind::kCg ? "cglist.datのファイルデータ取得に失敗しました。"
                                                : "hmlist.datのファイルデータ取得に失敗しました。"),
                      SJ("メッセージ"), MB_OK);
    return false;
  }
  return true;
}
