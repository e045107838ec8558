// Backlog entries of text lines: the lines a text needs on a backlog page, and where the entry
// goes (this page or a new one), with the page-end mark moved between entries. An entry's
// rectangle (its hover and voice replay) is where the backlog page draws its text, and a page
// holds the entries drawn on it: one blank line after each entry outside page mode, none in it.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/cp932.h"
#include "scene/backlog.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "script/script_state.h"
#include "script/text_line.h"

std::string g_szVoiceName;
int32_t g_nLogLine = 0;
int32_t g_nLogCount = 0;

namespace {

// The backlog keeps voice names of up to 32 bytes.
constexpr size_t kMaxLogVoice = 32;

bool IsLead(char c) { return plat::is_sjis_lead(static_cast<unsigned char>(c)); }
bool IsEscape(char c) { return c == '\\' || c == '@'; }

// Page arithmetic on script values, kept in 64 bits and brought back to the record's words.
int32_t Word(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

const CMsgWindow& LogWindow() {
  static const CMsgWindow none;
  return g_pLogWindow ? *g_pLogWindow : none;
}

// A text as the backlog page draws it from a column of a line: the lines that hold it (the one
// it starts on first), whether it shows anything, and where it leaves the drawing's cursor
// (the line counted from the start line, and the column).
struct LogTextSpan {
  int64_t lines = 0;
  int32_t visible = 0;
  int64_t end_line = 0;
  int32_t end_column = 0;
};

LogTextSpan MeasureLogText(const std::string& text, int32_t start_column) {
  const CMsgWindow& w = LogWindow();
  const int32_t cpl = w.m_cCharsPerLine;
  int32_t column = start_column;
  int64_t line = 0;
  bool broke = false;
  bool shown = false;
  auto next_line = [&] {
    column = 0;
    line += 1;
    broke = true;
  };
  const char* b = text.c_str();
  const size_t n = text.size();
  size_t i = 0;
  while (i < n && b[i] != 0) {
    const char c = b[i];
    if (IsEscape(c)) {
      const char x = b[i + 1];
      const int lower = std::tolower(static_cast<unsigned char>(x));
      if (!(x >= '0' && x <= '9')) {
        if (lower == 'n') {
          next_line();
          shown = true;
          i += 2;
        } else if (lower == 'c') {
          i += 2;
          const size_t from = i;
          while (i < n && b[i] != 0 && i - from < kMaxLogVoice && !IsLead(b[i]) && b[i] != '[' && !IsEscape(b[i]) &&
                 !(b[i] == '\r' && b[i + 1] == '\n'))
            ++i;
          g_szVoiceName.assign(b + from, i - from);
          // The page hides only as much of the name as the typewriter does; the rest is drawn.
          i = from + std::min(i - from, kMaxVoiceEscape);
        } else if (lower == 'i' || lower == 'p') {
          i += 2;
        } else if (lower == 'f') {
          break;
        } else {
          i += 1;
        }
        continue;
      }
    } else if (c == '[') {
      // The speaker's name takes the line it starts on; the text goes on at the next one.
      const char* end = nullptr;
      ReadSpeakerLabel(b + i, &end);
      i = static_cast<size_t>(end - b);
      column = 0;
      line += 1;
      broke = false;
      continue;
    }
    const size_t cell = CellBytes(n - i);
    i += cell;
    shown = true;
    column += 1;
    broke = false;
    if (WrapAfterCell(b + i, n - i, column, cpl)) next_line();
  }
  LogTextSpan span;
  // The end of the text finishes its last line, unless a break just began a new one.
  span.lines = broke ? line : line + 1;
  span.visible = shown ? 1 : 0;
  span.end_line = line;
  span.end_column = column;
  return span;
}

// Whether the page goes on drawing the next entry on the line this one leaves open: a page-mode
// text that ends with the no-wait escape.
bool ContinuesItsLine(const CSymbol* e) { return e && e->log && e->log->nScriptMode == 2 && EndsWithNoWait(e->text); }

// The column the next entry starts at when it goes on the entry's page.
int32_t OpenColumnAfter(const CSymbol* entry) {
  if (!ContinuesItsLine(entry)) return 0;
  const CSymbol* first = entry;
  while (ContinuesItsLine(first->prev)) first = first->prev;
  int32_t column = 0;
  for (const CSymbol* e = first;; e = e->next) {
    column = MeasureLogText(e->text, column).end_column;
    if (e == entry) return column;
  }
}

}  // namespace

int32_t LayoutTextLine(const std::string& text, int32_t* visible) {
  const LogTextSpan span = MeasureLogText(text, 0);
  if (visible) *visible = span.visible;
  return Saturate(span.lines);
}

void AppendBacklog(const std::string& text) {
  g_nLogCount += 1;
  const CMsgWindow& w = LogWindow();
  const bool page_mode = g_nScriptMode == 2;
  const int64_t lpp = w.m_cLinesPerPage;
  CSymbol* prev = SymTail(g_pLogList);
  int64_t start = g_nLogLine;
  int32_t column = OpenColumnAfter(prev);
  LogTextSpan span = MeasureLogText(text, column);

  // An entry made in another script mode starts a page, and so does one whose lines would pass
  // the page's last line.
  const bool mode_changed = prev && prev->log && prev->log->nScriptMode != g_nScriptMode;
  if (mode_changed || start + span.lines > lpp) {
    start = 0;
    if (column != 0) span = MeasureLogText(text, 0);
    if (prev && !TextEndsWithPageEnd(prev->text)) prev->text += "\\f";
  } else if (!page_mode && prev && TextEndsWithPageEnd(prev->text)) {
    prev->text.resize(prev->text.size() - 2);
    // An entry that held only the mark is drawn as an empty one, a line shorter.
    if (prev->text.empty()) start -= 1;
  }

  CLogEntry hdr;
  hdr.nScriptMode = g_nScriptMode;
  hdr.szVoice = g_szVoiceName;
  g_szVoiceName.clear();
  hdr.left = w.m_sHomeX;
  hdr.right = Word(int64_t(hdr.left) + int64_t(w.CharAdvance()) * w.m_cCharsPerLine);
  const int64_t a = w.LineAdvance(), y = w.m_sHomeY;
  // An entry longer than a page is drawn over the whole page.
  const int64_t drawn = std::min<int64_t>(span.lines, std::max<int64_t>(lpp - start, 1));
  hdr.top = Word(y + a * start);
  hdr.bottom = Word(y + a * (start + drawn));

  // Where the page draws the next entry: two lines down outside page mode (a blank line between
  // entries), the next line in page mode unless the text ended at a line's start or left its
  // line open with the no-wait escape, and the top after a page end in page mode.
  const int64_t cursor = start + span.end_line;
  int64_t next = cursor;
  if (text.empty()) next = cursor + 1;
  else if (!page_mode) next = cursor + 2;
  else if (span.end_column != 0 && !EndsWithNoWait(text)) next = cursor + 1;
  if (page_mode && TextEndsWithPageEnd(text)) next = 0;
  g_nLogLine = Saturate(next);

  CSymbol* rec = SymAppend(std::to_string(g_nLogCount), g_pLogList, '@');
  *rec->log = hdr;
  rec->text = text;
}
