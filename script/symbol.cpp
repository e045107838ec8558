/*
 * Implements the owning linked list behind the script engine's tables, with its records and the
 * searches over them. Append and Unlink keep the links, the count and the optional indexes in
 * step, so records must be added and removed through them. The Sym functions mostly pass straight
 * on to the list; the case-insensitive search walks the records itself.
 */
#include "script/symbol.h"

#include <cctype>
#include <cstring>

#include "platform/cp932.h"

// Backlog entries are made on the main thread only.
uint64_t CLogEntry::NextSerial() {
  static uint64_t next = 0;
  // Counts up first, so serials start at 1.
  return ++next;
}

// Frees any nested list or log entry the record had, even when the type stays the same, so
// pointers into them end here.
void CSymbol::Retype(char t) {
  type = t;
  nValue = 0;
  fValue = 0.0f;
  text.clear();
  list.reset();
  log.reset();
  if (t == '*') list = std::make_unique<CSymList>();
  if (t == '@') log = std::make_unique<CLogEntry>();
}

CSymList& CSymbol::Nested() {
  if (!list) list = std::make_unique<CSymList>();
  return *list;
}

CSymbol* CSymList::Append(std::string_view name, char type) {
  auto* rec = new CSymbol;
  rec->name.assign(name);
  rec->Retype(type);
  rec->prev = m_pTail;
  if (m_pTail) m_pTail->next = rec;
  else m_pHead = rec;
  m_pTail = rec;
  ++m_nCount;
  // try_emplace leaves an existing entry alone, so a repeated name still leads to its first
  // record, as a walk from the head would.
  if (m_nIndex & kByName) m_byName.try_emplace(rec->name, rec);
  if (m_nIndex & kByPosition) m_byPos.push_back(rec);
  return rec;
}

// After the indexed first record of a name went away, the next record of that name (if any)
// becomes the first.
void CSymList::Reindex(std::string_view name, CSymbol* from) {
  auto it = m_byName.find(name);
  if (it == m_byName.end()) return;
  // Starting after the removed record is enough: it was the first of its name, so no earlier
  // record carries it.
  for (CSymbol* r = from; r; r = r->next) {
    if (r->name == name) {
      it->second = r;
      return;
    }
  }
  m_byName.erase(it);
}

void CSymList::Unlink(CSymbol* rec) {
  if (!rec) return;
  if (rec->prev) rec->prev->next = rec->next;
  else m_pHead = rec->next;
  if (rec->next) rec->next->prev = rec->prev;
  else m_pTail = rec->prev;
  --m_nCount;
  if (m_nIndex & kByName) {
    auto it = m_byName.find(rec->name);
    // Runs while rec is still alive, since both its name and its next pointer are used.
    if (it != m_byName.end() && it->second == rec) Reindex(rec->name, rec->next);
  }
  // Once this index is dropped, At falls back to walking the list.
  if (m_nIndex & kByPosition) {
    // Position lists only ever lose their tail (or everything); anything else drops the index.
    if (!m_byPos.empty() && m_byPos.back() == rec) m_byPos.pop_back();
    else m_byPos.clear(), m_nIndex &= ~kByPosition;
  }
  delete rec;
}

CSymbol* CSymList::PopTo(std::string_view name) {
  while (m_pTail && m_pTail->name != name) Unlink(m_pTail);
  return m_pTail;
}

void CSymList::Clear() {
  CSymbol* r = m_pHead;
  while (r) {
    // Read before the delete, which frees the record holding the link.
    CSymbol* n = r->next;
    delete r;
    r = n;
  }
  m_pHead = m_pTail = nullptr;
  m_nCount = 0;
  m_byName.clear();
  m_byPos.clear();
}

CSymbol* CSymList::Find(std::string_view name) const {
  if (m_nIndex & kByName) {
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
  }
  for (CSymbol* r = m_pHead; r; r = r->next)
    if (r->name == name) return r;
  return nullptr;
}

CSymbol* CSymList::At(int64_t pos) const {
  if (pos < 1) return nullptr;
  if (m_nIndex & kByPosition) {
    // Positions count from 1, so position 3 is m_byPos[2]; one past the end gives null.
    return static_cast<uint64_t>(pos) <= m_byPos.size() ? m_byPos[static_cast<size_t>(pos - 1)] : nullptr;
  }
  CSymbol* r = m_pHead;
  for (int64_t i = 1; r && i < pos; ++i) r = r->next;
  return r;
}

CSymbol* SymAppend(std::string_view name, CSymList& list, char type) { return list.Append(name, type); }

CSymbol* SymAppendInt(std::string_view name, CSymList& list, int32_t v) {
  CSymbol* r = list.Append(name, '%');
  r->nValue = v;
  return r;
}

CSymbol* SymAppendReal(std::string_view name, CSymList& list, float v) {
  CSymbol* r = list.Append(name, '!');
  r->fValue = v;
  return r;
}

CSymbol* SymAppendText(std::string_view name, CSymList& list, std::string_view text) {
  CSymbol* r = list.Append(name, '$');
  r->text.assign(text);
  return r;
}

void SymUnlink(CSymList& list, CSymbol* rec) { list.Unlink(rec); }
CSymbol* SymPopTo(CSymList& list, std::string_view name) { return list.PopTo(name); }
CSymbol* SymTail(const CSymList& list) { return list.Tail(); }
void SymFreeList(CSymList& list) { list.Clear(); }
CSymbol* SymFind(const CSymList& list, std::string_view name) { return list.Find(name); }

namespace {
bool equal_no_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A trail byte can have the value of an ASCII letter: 83 41 and 83 61 are different
    // characters, though 41 and 61 alone are 'A' and 'a'. Both bytes must therefore match exactly.
    if (plat::is_sjis_lead(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

// Walks the list even when it has a name index, because that index tells upper from lower case.
CSymbol* SymFindNoCase(const CSymList& list, std::string_view name) {
  for (CSymbol* s = list.Head(); s; s = s->next)
    if (equal_no_case(s->name, name)) return s;
  return nullptr;
}

int FindKeyword(const char* const* table, std::string_view word) {
  // A null entry ends the table as well as an empty one. The end is tested before the comparison,
  // so an empty word gives -1.
  for (int i = 0; table[i] && table[i][0]; ++i)
    if (word == table[i]) return i;
  return -1;
}
