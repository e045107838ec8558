#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/name_chars.h"
#include "platform/window.h"
#include "screens/save_capture.h"
#include "screens/seams.h"
#include "script/save_slot.h"

int CQorBase::RunSaveMode() {
  if (!m_bSaveEnabled) return 0;
  RunSaveScreen(0);
  return 1;
}

int CQorBase::RunLoadMode() {
  if (!m_bLoadEnabled) return 0;
  return RunSaveScreen(1) != 0 ? 1 : 0;
}

int CQorBase::QuickSave() {
  if (!m_bSaveEnabled) return 0;
  return QuickSaveSlot();
}

int CQorBase::QuickLoad() {
  if (!m_bLoadEnabled) return 0;
  return LoadGame(kQuickSaveSlot, 1);
}

int CQorBase::WriteBmpFile(const std::string& name, const void* data, size_t size) {
  if (!EnsureSaveFolder("bmp")) return 0;
  // Only a plain file name: a name from a script never leaves save\bmp.
  if (name.empty() || plat::has_name_separator(name) || name == "." || name == ".." ||
      !plat::is_safe_relative_name(name))
    return 0;
  CPathName path = m_pathModule;
  path.AppendFolder("save");
  path.AppendFolder("bmp");
  path.SetFileName(name);
  // An existing export is kept, and counts as done.
  if (plat::file_exists(path.Full())) return 1;
  if (!plat::write_file_atomic(path.Full(), data, size)) {
    ShowWarning(SJ("出力ＢＭＰファイルの書き込みに失敗しました。"));
    return 0;
  }
  return 1;
}
