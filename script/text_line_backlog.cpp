// Backlog entries of text lines: the lines a text needs on a backlog page, and where the entry
// goes (this page or a new one), with the page-end mark moved between entries.
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/cp932.h"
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

}  // namespace

int32_t LayoutTextLine(const std::string& text, int32_t* visible) {
  const CMsgWindow& w = LogWindow();
  const int32_t cpl = w.m_cCharsPerLine, lpp = w.m_cLinesPerPage;
  int32_t column = 0, line = 0;
  bool broke = false;
  bool shown = false;
  auto next_line = [&] {
    column = 0;
    line += 1;
    if (int64_t(line) > int64_t(lpp) - 1) line = 0;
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
      const char* end = nullptr;
      ReadSpeakerLabel(b + i, &end);
      i = static_cast<size_t>(end - b);
      column = 0;
      line = 1;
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
  // The end of the text finishes its last line, unless a break just began a new one.
  if (!broke) line += 1;
  if (visible) *visible = shown ? 1 : 0;
  return line;
}

void AppendBacklog(const std::string& text) {
  g_nLogCount += 1;
  const CMsgWindow& w = LogWindow();
  int32_t visible = 0;
  const int32_t n = LayoutTextLine(text, &visible);
  const bool page_mode = g_nScriptMode == 2;
  const int64_t lines = page_mode ? int64_t(n) + visible : int64_t(n) + 2;
  g_nLogLine = Saturate(int64_t(g_nLogLine) + lines);

  CSymbol* prev = SymTail(g_pLogList);
  if (prev && prev->log && prev->log->nScriptMode != g_nScriptMode) g_nLogLine = Saturate(int64_t(w.m_cLinesPerPage) + 2);

  CLogEntry hdr;
  hdr.nScriptMode = g_nScriptMode;
  hdr.szVoice = g_szVoiceName;
  g_szVoiceName.clear();
  hdr.left = w.m_sHomeX;
  hdr.right = Word(int64_t(hdr.left) + int64_t(w.CharAdvance()) * w.m_cCharsPerLine);
  const int64_t a = w.LineAdvance(), y = w.m_sHomeY;
  if (w.m_cLinesPerPage < int64_t(g_nLogLine) - 1) {
    hdr.top = Word(y);
    hdr.bottom = Word(page_mode ? y + a * lines : y + a * (lines - 1));
    g_nLogLine = Saturate(lines);
    if (prev && !TextEndsWithPageEnd(prev->text)) prev->text += "\\f";
  } else if (page_mode) {
    hdr.bottom = Word(y + a * g_nLogLine);
    hdr.top = Word(y + a * g_nLogLine - a * lines);
    if (TextEndsWithPageEnd(text)) g_nLogLine = 0;
  } else {
    hdr.top = Word(y + a * (g_nLogLine - lines));
    hdr.bottom = Word(y + a * (int64_t(g_nLogLine) - 1));
    if (prev && TextEndsWithPageEnd(prev->text)) prev->text.resize(prev->text.size() - 2);
  }

  CSymbol* rec = SymAppend(std::to_string(g_nLogCount), g_pLogList, '@');
  *rec->log = hdr;
  rec->text = text;
}
