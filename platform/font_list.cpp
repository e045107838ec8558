/*
 * Builds a table of Japanese outline faces, fixed-pitch with one exception by name, and answers
 * look-ups in it by index or name. EnumJapaneseFonts sizes the table and passes the installed
 * families through the filter FontEnumProc, which writes accepted names at the next index. The
 * count, not the vector's size, marks the valid entries, so look-ups find nothing before
 * enumeration or after release.
 */
#include "platform/font_list.h"

#include "platform/cp932.h"

std::vector<std::string> g_apszFontList;
int32_t g_nFontCount = 0;

void EnumJapaneseFonts() {
  g_apszFontList.assign(kFontListBlocks, std::string());
  g_nFontCount = 0;
  for (const plat::FontFamily& f : plat::enum_font_families(SHIFTJIS_CHARSET))
    if (!FontEnumProc(f, g_apszFontList)) break;
}

int FontEnumProc(const plat::FontFamily& font, std::vector<std::string>& list) {
  static const std::string meiryo = SJ("メイリオ");
  if (!(font.font_type & TRUETYPE_FONTTYPE) || font.charset != SHIFTJIS_CHARSET) return 1;
  if (font.name.empty() || font.name[0] == '@') return 1;  // vertical faces
  // Proportional faces are turned away, except the one whose CP932 bytes equal `meiryo`.
  if (!(font.pitch_and_family & FIXED_PITCH) && font.name != meiryo) return 1;
  if (g_nFontCount >= kFontListMaxNames || static_cast<size_t>(g_nFontCount) >= list.size()) return 1;
  // Blocks are 256 bytes with a terminator; face names never come close.
  list[static_cast<size_t>(g_nFontCount)] = font.name.substr(0, 255);
  ++g_nFontCount;
  return 1;
}

int32_t FindFontIndex(const std::string& face) {
  for (int32_t i = 0; i < g_nFontCount && static_cast<size_t>(i) < g_apszFontList.size(); ++i)
    if (g_apszFontList[static_cast<size_t>(i)] == face) return i;
  return -1;
}

int32_t GetFontName(int32_t index, std::string& out) {
  if (index < 0 || index >= g_nFontCount || static_cast<size_t>(index) >= g_apszFontList.size()) return 0;
  out = g_apszFontList[static_cast<size_t>(index)];
  return 1;
}

void ReleaseFontList() {
  g_apszFontList.clear();
  g_apszFontList.shrink_to_fit();
  g_nFontCount = 0;
}
