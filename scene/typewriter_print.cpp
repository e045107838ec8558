// The instant print of a text with the typewriter's rules: redraws, and the page restore of a
// text that continues the page.
#include <cctype>
#include <string>

#include "app/core/present_rect.h"
#include "platform/cp932.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "scene/typewriter_cursor.h"
#include "scene/wait_state.h"
#include "script/system_data.h"
#include "script/text_line.h"

namespace {

using namespace typewriter;

bool IsLead(char c) { return plat::is_sjis_lead(static_cast<unsigned char>(c)); }
bool IsEscape(char c) { return c == '\\' || c == '@'; }

}  // namespace

// Walks the text once: escapes and labels move the position or the cursor, and what remains is
// drawn as a cell at the cursor. The window is not cleared first, so the caller sets the cursor
// and background.
void typewriter::PrintCells(CMsgWindow& w, const char* text, bool labels) {
  size_t len = 0;
  while (text[len]) ++len;
  size_t pos = 0;
  while (pos < len) {
    const char c = text[pos];
    if (IsEscape(c)) {
      // On the last byte this reads the terminator, which matches no escape letter, so a trailing
      // backslash is dropped by the one-byte step below.
      const char x = text[pos + 1];
      const int lower = std::tolower(static_cast<unsigned char>(x));
      // An escape character before a digit is not skipped: it falls through and is drawn as an
      // ordinary cell.
      if (!(x >= '0' && x <= '9')) {
        if (lower == 'c') {
          // The voice name is not shown; it also ends at a line end or a label.
          pos += 2;
          size_t n = 0;
          // In "\cv01" followed by a two-byte character, the "\c" is skipped above and "v01" here;
          // the lead byte stops the loop and that character is drawn.
          while (pos < len && n < kMaxVoiceEscape && !IsLead(text[pos]) && !IsEscape(text[pos]) && text[pos] != '[' &&
                 !(text[pos] == '\r' && text[pos + 1] == '\n')) {
            ++pos;
            ++n;
          }
        } else if (lower == 'n') {
          NewLine(w);
          pos += 2;
        } else if (lower == 'p' || lower == 'f' || lower == 'i') {
          pos += 2;
        } else {
          // Drops just the escape character; the loop then reads the next one afresh.
          pos += 1;
        }
        continue;
      }
    } else if (c == '[' && labels) {
      const char* end = nullptr;
      const std::string name = ReadSpeakerLabel(text + pos, &end);
      DrawNameLabel(name, &w, nullptr, 1, w.HasFrame() ? 1 : 0);
      w.m_sCurX = w.m_sHomeX;
      w.m_cColumn = 0;
      w.m_cLine = 0;
      LineDown(w);
      // `end` points into the same buffer as `text`, so the difference is the offset just after
      // the label.
      pos = static_cast<size_t>(end - text);
      continue;
    }
    const size_t n = CellBytes(len - pos);
    const char cell[3] = {text[pos], n == 2 ? text[pos + 1] : '\0', '\0'};
    DrawOutlinedChar(cell, WrapAdd(w.m_sX, w.m_sCurX), WrapAdd(w.m_sY, w.m_sCurY));
    pos += n;
    AdvanceCell(w);
    // Runs after AdvanceCell so that the cell just drawn is counted, and is given the text that
    // follows it.
    if (WrapAfterCell(text + pos, len - pos, w.m_cColumn, w.m_cCharsPerLine)) WrapLine(w);
  }
}

void DrawWindowString(CMsgWindow* w, const char* text) {
  if (!w || !text) return;
  PrintCells(*w, text, true);
}

void PrintWindowText(const char* text, int present) {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
  // The text is copied before the redraw, and `p` and `end` point into this copy until the end of
  // the function.
  const std::string s = text ? std::string(text) : PageTextWithTyped();
  w->Home();
  RedrawMsgWindow(w, kScrCompose, present);
  const char* p = s.c_str();
  if (*p == '[') {
    const char* end = nullptr;
    const std::string name = ReadSpeakerLabel(p, &end);
    DrawNameLabel(name, w, nullptr, 1, w->HasFrame() ? 1 : 0);
    w->m_sCurX = w->m_sHomeX;
    w->m_cColumn = 0;
    w->m_cLine = 0;
    typewriter::LineDown(*w);
    p = end;
  }
  PrintCells(*w, p, true);
  // A line still full when the text ends is wrapped here, which leaves the cursor at a line start.
  if (w->m_cColumn >= w->m_cCharsPerLine) WrapLine(*w);
  // The redraw covers a choice list, so it is drawn again, also when the choice waits behind the
  // open backlog.
  if (g_nPendState == PND_SLCT || (g_nPendState == PND_LOG && g_nLogSavedPend == PND_SLCT))
    DrawChoiceList(w, kScrCompose, 0);
  if (present == 1) PresentRect(w->Rect());
}
