// Backlog pages: the page-end mark, the temporary mark of the newest entry, and the walks from
// one page to the next.
#include "scene/backlog.h"
#include "script/script_state.h"
#include "script/symbol.h"

CSymbol* g_pLogCursor = nullptr;
int32_t g_nLogHoverEntry = -1;

namespace {

bool is_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// The last unit of the text: a two-byte character, an escape (backslash and its letter) or one
// byte. Walked from the start, so that a second byte 0x5C of a character is no backslash.
// Returns the unit's first byte position, or npos for an empty text.
size_t last_unit(const std::string& text, size_t* len) {
  size_t i = 0, start = std::string::npos;
  *len = 0;
  while (i < text.size()) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    size_t n = (is_lead_byte(c) || c == '\\') ? 2 : 1;
    if (i + n > text.size()) n = text.size() - i;
    start = i;
    *len = n;
    i += n;
  }
  return start;
}

bool ends_with_escape(const std::string& text, char lower) {
  size_t len = 0;
  const size_t at = last_unit(text, &len);
  if (at == std::string::npos || len != 2 || text[at] != '\\') return false;
  const char c = text[at + 1];
  return c == lower || c == lower - 'a' + 'A';
}

uint64_t serial_of(const CSymbol* entry) { return entry->log ? entry->log->nSerial : 0; }

}  // namespace

bool EndsWithPageMark(const std::string& text) { return ends_with_escape(text, 'f'); }
bool EndsWithNoWait(const std::string& text) { return ends_with_escape(text, 'i'); }

int MarkLogPageEnd(CSymbol** entry, std::string* old_text) {
  CSymbol* tail = g_pLogList.Tail();
  if (!tail || EndsWithPageMark(tail->text)) return 0;
  *entry = tail;
  *old_text = tail->text;
  tail->text += "\\f";
  return 1;
}

CLogPageGuard::CLogPageGuard() {
  m_bArmed = MarkLogPageEnd(&m_pEntry, &m_szOld) == 1;
  if (m_bArmed) m_nSerial = serial_of(m_pEntry);
}

CLogPageGuard::~CLogPageGuard() {
  // Only the entry it marked gets its text back: when the list was freed meanwhile, a new entry
  // may sit at the same address, and the serial tells the two apart.
  if (m_bArmed && IsLogEntry(m_pEntry) && serial_of(m_pEntry) == m_nSerial) m_pEntry->text.swap(m_szOld);
}

bool IsLogEntry(const CSymbol* entry) {
  if (!entry) return false;
  for (const CSymbol* e = g_pLogList.Tail(); e; e = e->prev)
    if (e == entry) return true;
  return false;
}

bool IsLogPageEnd(const CSymbol* entry) { return entry && (!entry->next || EndsWithPageMark(entry->text)); }

CSymbol* NewestLogPage() {
  CSymbol* first = g_pLogList.Tail();
  if (!first) return nullptr;
  while (first->prev && !EndsWithPageMark(first->prev->text)) first = first->prev;
  return first;
}

CSymbol* OlderLogPage(CSymbol* first) {
  if (!first) return nullptr;
  CSymbol* end = first->prev;
  if (!end) return first;  // the oldest page is shown again
  while (!EndsWithPageMark(end->text) && end->prev) end = end->prev;
  CSymbol* start = end;
  while (start->prev && !EndsWithPageMark(start->prev->text)) start = start->prev;
  return start;
}

CSymbol* NewerLogPage(CSymbol* first) {
  CSymbol* end = first;
  while (end && !IsLogPageEnd(end)) end = end->next;
  return end ? end->next : nullptr;
}
