// The one record of every run-time table of the script engine, the lists made of it, and the
// interpreter's execution context.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CSymList;

// The fixed header of a backlog record ('@'): its rectangle on the backlog page, the script mode
// and the voice name; the entry's text is the record's text.
struct CLogEntry {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t nScriptMode = 0;
  std::string szVoice;
  // Tells this entry from a later one made at the same address after the list was freed.
  uint64_t nSerial = NextSerial();

 private:
  static uint64_t NextSerial();
};

// One entry of any list. The value lives in the member its type uses: '%' nValue, '!' fValue,
// '$' text, '*' the nested list, '@' log and text; other types carry no value.
struct CSymbol {
  std::string name;
  char type = 0;
  int32_t nValue = 0;
  float fValue = 0.0f;
  std::string text;
  std::unique_ptr<CSymList> list;
  std::unique_ptr<CLogEntry> log;
  CSymbol* prev = nullptr;
  CSymbol* next = nullptr;

  // Changes the type and gives the record the empty value of the new type.
  void Retype(char t);
  CSymList& Nested();
};

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct NameEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

// A doubly linked list that owns its records. New records go to the tail, searches run from the
// head and the first match wins; the tail pointer, the optional index of the first record of each
// name and the optional position index only make those answers fast.
class CSymList {
 public:
  enum Index { kPlain = 0, kByName = 1, kByPosition = 2 };
  explicit CSymList(int index = kPlain) : m_nIndex(index) {}
  ~CSymList() { Clear(); }
  CSymList(const CSymList&) = delete;
  CSymList& operator=(const CSymList&) = delete;

  CSymbol* Head() const { return m_pHead; }
  CSymbol* Tail() const { return m_pTail; }
  size_t Count() const { return m_nCount; }
  bool Empty() const { return m_pHead == nullptr; }

  CSymbol* Append(std::string_view name, char type);
  // Unlinks the record and frees it with what it owns.
  void Unlink(CSymbol* rec);
  // Frees records from the tail until the tail carries the name and returns it; when no record
  // carries the name the whole list is freed and the result is null.
  CSymbol* PopTo(std::string_view name);
  void Clear();
  CSymbol* Find(std::string_view name) const;
  // The record at a 1-based position (lists made with kByPosition), or null.
  CSymbol* At(int64_t pos) const;

 private:
  void Reindex(std::string_view name, CSymbol* from);

  CSymbol* m_pHead = nullptr;
  CSymbol* m_pTail = nullptr;
  size_t m_nCount = 0;
  int m_nIndex;
  std::unordered_map<std::string, CSymbol*, NameHash, NameEq> m_byName;
  std::vector<CSymbol*> m_byPos;
};

// The list operations under the engine's own names.
CSymbol* SymAppend(std::string_view name, CSymList& list, char type);
CSymbol* SymAppendInt(std::string_view name, CSymList& list, int32_t v);
CSymbol* SymAppendReal(std::string_view name, CSymList& list, float v);
CSymbol* SymAppendText(std::string_view name, CSymList& list, std::string_view text);
void SymUnlink(CSymList& list, CSymbol* rec);
CSymbol* SymPopTo(CSymList& list, std::string_view name);
CSymbol* SymTail(const CSymList& list);
void SymFreeList(CSymList& list);
CSymbol* SymFind(const CSymList& list, std::string_view name);
// The first record whose name equals `name` without regard to the case of ASCII letters (the
// second byte of a two-byte character is never folded).
CSymbol* SymFindNoCase(const CSymList& list, std::string_view name);
// Index of the word in a table of texts ended by an empty text, or -1.
int FindKeyword(const char* const* table, std::string_view word);

// The interpreter's execution context: the root runs the main script, a macro call chains one
// more at m_pNext.
struct CScriptContext {
  CSymList m_pCallStack;
  CSymList m_pVars{CSymList::kByName};
  std::string m_szFile;
  int32_t m_nLine = 0;
  const char* m_pszText = nullptr;
  const char* m_pszCursor = nullptr;
  CSymbol* m_pLine = nullptr;
  CSymbol* m_pReadMark = nullptr;
  std::unique_ptr<CScriptContext> m_pNext;
  // The lines this context walks: the script's line list, or a macro body.
  CSymList* m_pLines = nullptr;
  // Set when the context has run past its last line (or a ^ret found no frame).
  bool m_bEnded = false;
};
