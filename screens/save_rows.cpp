/*
 * Builds what a slot's row shows from its number: path, then write time, then bytes, then text,
 * and a slot that fails at one of these steps gets the dashed line. FindNewestSlot compares write
 * times alone and looks at no contents. Text is cut on whole characters before it leaves, and a
 * thumbnail is checked in full before its first pixel is copied. Nothing is kept between calls, so
 * each one asks the disk again.
 */
#include "screens/save_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/buffer.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "script/save_slot.h"
#include "screens/save_mode_table.h"

namespace {

constexpr size_t kTitleAt = 16;
constexpr size_t kTitleMax = 63;
constexpr size_t kCommentAt = 80;
constexpr size_t kCommentField = 32;
// 80 + 32 = 112 bytes: a file must reach this size before either text is read.
constexpr size_t kHeaderEnd = kCommentAt + kCommentField;
constexpr int kSlots = 100;

// The NUL-terminated text of a fixed field, at most max bytes, never ending in half a character.
std::string field_text(const std::vector<uint8_t>& data, size_t at, size_t max) {
  // The caller must have checked that at + max lies inside data, because strnlen reads on to max
  // where no NUL stops it.
  const char* p = reinterpret_cast<const char*>(data.data()) + at;
  const size_t n = strnlen(p, max);
  return CutOnCharacter(std::string(p, n), max);
}

}  // namespace

std::string CutOnCharacter(const std::string& sjis, size_t max) {
  // A lead byte whose trail byte is missing (at the end, or past the limit) is left out.
  const size_t end = std::min(max, sjis.size());
  // Walked from the start, since a trail byte can have a lead byte's value and looking back from
  // the end could not tell them apart. Sixteen two-byte characters cut at 31 stop at i = 30, as 30
  // + 2 passes the end.
  size_t i = 0;
  while (i < end) {
    const size_t w = plat::is_sjis_lead(uint8_t(sjis[i])) ? 2 : 1;
    if (i + w > end) break;
    i += w;
  }
  return sjis.substr(0, i);
}

std::string SlotLabel(int slot) {
  if (slot == kSaveQuickSlot) return "QSave:";
  char buf[16];
  std::snprintf(buf, sizeof buf, "No.%02d", slot == 99 ? 0 : slot + 1);
  return buf;
}

SaveRowText ReadSlotRow(int slot) {
  SaveRowText row;
  const std::string label = SlotLabel(slot);
  const std::string path = SlotFilePath(slot);
  const auto time = path.empty() ? std::nullopt : plat::saved_file_time(path);
  const auto data = time ? plat::read_file_nofollow(path) : std::nullopt;
  if (!data) {
    row.line = label + " ----/--/-- --:--";
    return row;
  }
  // A shorter file still counts as existing and keeps its date line.
  if (data->size() >= kHeaderEnd) {
    row.title = field_text(*data, kTitleAt, kTitleMax);
    row.comment = field_text(*data, kCommentAt, kCommentField - 1);
  }
  const plat::LocalTime t = plat::local_time(*time);
  char buf[64];
  std::snprintf(buf, sizeof buf, " %04d/%02d/%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  row.line = label + buf;
  row.exists = 1;
  return row;
}

int FindNewestSlot() {
  int newest = 255;
  int64_t latest = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    const auto t = plat::saved_file_time(SlotFilePath(slot));
    if (!t) continue;
    // The test for 255 lets the first file found win whatever its time, even zero; the strict
    // comparison then keeps the lower slot on a tie.
    if (newest == 255 || *t > latest) {
      newest = slot;
      latest = *t;
    }
  }
  return newest;
}

bool ReadSlotThumbnail(int slot, CBuffer* capture) {
  const std::string path = ThumbnailPath(slot);
  if (path.empty() || !capture || !capture->m_pcPix) return false;
  const auto data = plat::read_file_nofollow(path);
  const size_t size = size_t(kThumbWidth) * kThumbHeight * 4;
  // A thumbnail of another size is another picture, or a part of one: the area stays bare.
  if (!data || data->size() != size || capture->Width() != kThumbWidth || capture->Height() != kThumbHeight)
    return false;
  // Copied row by row because the surface's pitch may differ from the file's packed rows.
  for (int32_t y = 0; y < kThumbHeight; ++y)
    std::memcpy(capture->m_pcPix + size_t(y) * size_t(capture->m_nPitch), data->data() + size_t(y) * kThumbWidth * 4,
                size_t(kThumbWidth) * 4);
  return true;
}
