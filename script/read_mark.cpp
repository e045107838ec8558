/*
 * Keeps the highest line the root context has reached under each position key, with the last
 * record cached in the context so that repeated marks under one key skip the list search.
 */
#include "script/read_mark.h"

#include <string>

#include "script/script_state.h"

namespace {

// Compares in place, without building the key: op, START and an empty third part need 2 + 5 + 0 +
// 2 = 9 bytes, with commas at 2 and 8.
bool KeyMatches(const std::string& key, const std::string& a, const std::string& b, const std::string& c) {
  if (key.size() != a.size() + b.size() + c.size() + 2) return false;
  std::string_view k(key);
  return k.substr(0, a.size()) == a && k[a.size()] == ',' && k.substr(a.size() + 1, b.size()) == b &&
         k[a.size() + 1 + b.size()] == ',' && k.substr(a.size() + b.size() + 2) == c;
}

}  // namespace

int32_t* MarkRead() {
  CScriptContext& root = g_RootContext;
  CSymbol* rec = root.m_pReadMark;
  if (!rec || !KeyMatches(rec->name, root.m_szFile, g_szLabel, g_szLocalLabel)) {
    std::string key = root.m_szFile + "," + g_szLabel + "," + g_szLocalLabel;
    rec = SymFind(g_pReadList, key);
    if (!rec) {
      rec = SymAppendInt(key, g_pReadList, root.m_nLine);
      root.m_pReadMark = rec;
      return &rec->nValue;
    }
    root.m_pReadMark = rec;
  }
  if (rec->nValue < root.m_nLine) rec->nValue = root.m_nLine;
  return &rec->nValue;
}

void ClearReadMarks() {
  g_RootContext.m_pReadMark = nullptr;
  g_pReadList.Clear();
}
