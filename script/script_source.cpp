/*
 * Fetches a script's packed bytes from a loose file or from the script archive and unpacks them
 * into text. Both readers check the name and that the source exists, then share one unpacking
 * step.
 */
#include "script/script_source.h"

#include "archive/arc.h"
#include "archive/grp_file.h"
#include "platform/files.h"

namespace {

bool Unpack(const std::optional<std::vector<uint8_t>>& packed, std::string& out) {
  if (!packed) return false;
  auto text = UnpackContainer(*packed);
  if (!text) return false;
  // Reached only after unpacking succeeded, so a false return leaves out unchanged.
  out.assign(reinterpret_cast<const char*>(text->data()), text->size());
  return true;
}

}  // namespace

bool ReadPackedScript(const std::string& name, std::string& out) {
  if (!plat::is_safe_relative_name(name)) return false;
  const std::string path = "SCR\\" + name + ".scr";
  if (!plat::file_exists(path)) return false;
  return Unpack(ReadLooseFile(path), out);
}

bool ReadArchiveScript(const std::string& name, std::string& out) {
  if (!g_pArcScr || !plat::is_safe_relative_name(name)) return false;
  const std::string member = name + ".SCR";
  if (g_pArcScr->Find(member.c_str()) < 0) return false;
  return Unpack(ReadWholeMember(g_pArcScr, member), out);
}
