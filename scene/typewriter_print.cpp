// The instant print of a text with the typewriter's rules (redraws, the page restore of a text
// that continues the page) and the speaker name label.
#include <cctype>
#include <string>

#include "app/seams.h"
#include "gfx/draw_rect.h"
#include "platform/cp932.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "scene/typewriter_cursor.h"
#include "script/system_data.h"
#include "script/text_line.h"

namespace {

using namespace typewriter;

bool IsLead(char c) { return plat::is_sjis_lead(static_cast<unsigned char>(c)); }
bool IsEscape(char c) { return c == '\\' || c == '@'; }

// Prints cells at the window's cursor; with labels, a speaker label is shown as the typewriter
// shows it.
void PrintCells(CMsgWindow& w, const char* text, bool labels) {
  size_t len = 0;
  while (text[len]) ++len;
  size_t pos = 0;
  while (pos < len) {
    const char c = text[pos];
    if (IsEscape(c)) {
      const char x = text[pos + 1];
      const int lower = std::tolower(static_cast<unsigned char>(x));
      if (!(x >= '0' && x <= '9')) {
        if (lower == 'c') {
          // The voice name is not shown; it also ends at a line end or a label.
          pos += 2;
          size_t n = 0;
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
      pos = static_cast<size_t>(end - text);
      continue;
    }
    const size_t n = CellBytes(len - pos);
    const char cell[3] = {text[pos], n == 2 ? text[pos + 1] : '\0', '\0'};
    DrawOutlinedChar(cell, WrapAdd(w.m_sX, w.m_sCurX), WrapAdd(w.m_sY, w.m_sCurY));
    pos += n;
    AdvanceCell(w);
    if (WrapAfterCell(text + pos, len - pos, w.m_cColumn, w.m_cCharsPerLine)) WrapLine(w);
  }
}

}  // namespace

void DrawWindowString(CMsgWindow* w, const char* text) {
  if (!w || !text) return;
  PrintCells(*w, text, true);
}

void PrintWindowText(const char* text, int present) {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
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
  if (w->m_cColumn >= w->m_cCharsPerLine) WrapLine(*w);
  if (g_nPendState == PND_SLCT || (g_nPendState == PND_LOG && g_nLogSavedPend == PND_SLCT))
    DrawChoiceList(w, kScrCompose, 0);
  if (present == 1) PresentWindowArea(*w);
}

void DrawNameLabel(const std::string& name, CMsgWindow* w, CUBitBlt* collector, int home, int box) {
  if (!w) return;
  w->m_sCurX = w->m_sHomeX;
  w->m_cColumn = 0;
  w->m_cLine = 0;
  if (home) w->m_sCurY = w->m_sHomeY;
  if (w->m_cState == kWndHidden) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, kScrCompose, 1);
  }
  const std::string shown = name.substr(0, SjisPrefix(name.c_str(), name.size(), kMaxSpeakerName));
  if (box) {
    int32_t bw = 0, bh = 0;
    NameBoxSize(&bw, &bh);
    int32_t x = WrapAdd(WrapAdd(w->m_sX, w->CharAdvance()), kNameBoxX);
    const int32_t y = WrapSub(WrapAdd(w->m_sY, 64 + NameWindowHeight() / 2), (OutlineWidth(g_crOutline) + g_nFontSize) / 2);
    for (size_t i = 0; i < shown.size();) {
      const size_t n = CellBytes(shown.size() - i);
      const char cell[3] = {shown[i], n == 2 ? shown[i + 1] : '\0', '\0'};
      DrawOutlinedChar(cell, x, y);
      x = WrapAdd(x, w->CharAdvance());
      i += n;
    }
    w->m_sCurY = typewriter::WrapSub(w->m_sCurY, w->LineAdvance());
    w->m_cLine -= 1;
    if (collector)
      AddArea(*collector, WrapAdd(w->m_sX, kNameBoxX), WrapAdd(w->m_sY, kNameBoxY), bw, bh);
  } else {
    const std::string label = SJ("【") + shown + SJ("】");
    PrintCells(*w, label.c_str(), false);
    if (collector) {
      const int32_t x = WrapAdd(w->m_sX, w->m_sHomeX), y = WrapAdd(w->m_sY, home ? w->m_sHomeY : w->m_sCurY);
      const int64_t line_w = int64_t(w->CharAdvance()) * w->m_cCharsPerLine;
      AddArea(*collector, x, y, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(line_w))), w->LineAdvance());
    }
  }
}
