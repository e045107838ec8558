// Saving a game into a slot and loading it back: the slot's files, the order they are written
// in, and the boxes of a save or load that fails.
#include "script/save_slot.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "archive/bytes.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "script/global_data.h"
#include "script/read_data.h"
#include "script/saved_game.h"
#include "script/system_data.h"

std::string g_szSaveComment;

namespace {

void Box(const char* text_utf8, const char* caption_utf8) {
  plat::message_box(g_hWnd, SJ(text_utf8), SJ(caption_utf8), MB_OK);
}

int SaveFailed() {
  Box("セーブに失敗しました。", "確認");
  return 0;
}

std::string SlotFile(int slot, const char* suffix) {
  const int n = SlotFileNumber(slot);
  if (n < 0) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "file%02d%s.dat", n, suffix);
  return SaveFilePath(name);
}

}  // namespace

int SlotFileNumber(int slot) {
  if (slot >= 0 && slot <= 98) return slot + 1;
  if (slot == 99) return 0;
  if (slot == kQuickSaveSlot) return 101;
  return -1;
}

std::string SlotFilePath(int slot) { return SlotFile(slot, ""); }
std::string ThumbnailPath(int slot) { return SlotFile(slot, "c"); }

int SaveGame(int slot, const void* pixels, int32_t width, int32_t height) {
  const std::string path = SlotFilePath(slot), thumb = ThumbnailPath(slot);
  if (path.empty()) return 0;
  std::vector<uint8_t> bytes;
  if (!BuildSlotData(GatherSavedGame(), bytes)) return SaveFailed();
  // The thumbnail goes first and the slot file last, each whole or not at all; a slot file that
  // cannot be written puts the old thumbnail back, so the pair stays as it was.
  const bool with_thumb = pixels && width > 0 && height > 0;
  std::optional<std::vector<uint8_t>> old_thumb;
  if (with_thumb) {
    if (plat::file_exists(thumb)) old_thumb = plat::read_file_nofollow(thumb);
    const size_t size = size_t(uint32_t(width)) * size_t(uint32_t(height)) * 4;
    if (!plat::write_file_atomic(thumb, pixels, size)) return SaveFailed();
  }
  if (!plat::write_file_atomic(path, bytes.data(), bytes.size())) {
    if (with_thumb) {
      if (old_thumb) plat::write_file_atomic(thumb, old_thumb->data(), old_thumb->size());
      else plat::remove_file(thumb);
    }
    return SaveFailed();
  }
  SaveGlobalData();
  SaveReadData();
  return 1;
}

int LoadGame(int slot, int confirm) {
  const std::string path = SlotFilePath(slot);
  if (path.empty() || !plat::file_exists(path)) return 0;
  if (confirm == 1) {
    const int r = g_pfnRunMsgMode(0);
    const bool yes = r == -1 ? plat::message_box(g_hWnd, SJ("ロードします。よろしいですか？"), SJ("確認"), MB_OKCANCEL) == IDOK
                             : r == 1;
    if (!yes) return 0;
  }
  std::vector<uint8_t> bytes;
  if (ReadSavedFile(path, bytes, "ロードに失敗しました。") != 1) return 0;
  if (bytes.size() < 4 || read_le32(bytes.data()) != 1) {
    Box("データがセーブされていません。", "警告");
    return 0;
  }
  SavedGame game;
  std::string why;
  SlotCheck verdict = SlotCheck::kDamaged;
  if (ParseSlotData(bytes.data(), bytes.size(), game, &why)) verdict = CheckSavedGame(game, &why);
  if (verdict != SlotCheck::kSound) {
    plat::trace("slot-refused", std::to_string(slot) + "\t" + why);
    if (verdict == SlotCheck::kMissingScript) Box("ロードできませんでした。", "ロード");
    else Box("ロードに失敗しました。", "エラー");
    return 0;
  }
  ApplySavedGame(game, slot);
  return 1;
}

void ScanSaveSlots() { LoadGlobalData(); }
