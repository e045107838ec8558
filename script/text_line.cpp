// A script text line prepared for the typewriter: variable references put in, the speaker label,
// the character count of auto mode, the page end; then the state the typewriter starts from.
#include "script/text_line.h"

#include <cctype>
#include <string>

#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/trace.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite_draw.h"
#include "scene/typewriter.h"
#include "scene/typewriter_cursor.h"
#include "scene/wait_state.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

constexpr int32_t kTextAction = 75;
// Room is kept for the page end the step may add.
constexpr size_t kMaxPrepared = kMaxLineBytes - 2;

bool IsLead(char c) { return plat::is_sjis_lead(static_cast<unsigned char>(c)); }
bool IsEscape(char c) { return c == '\\' || c == '@'; }
bool IsNameByte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The variable name of a reference: ASCII letters, digits and '_' (a two-byte character after it
// is text again).
std::string ReadVarName(const std::string& s, size_t& i) {
  const size_t from = i;
  while (i < s.size() && IsNameByte(s[i])) ++i;
  return s.substr(from, i - from);
}

void AppendBounded(std::string& out, const char* p, size_t n) {
  if (out.size() >= kMaxPrepared) return;
  const size_t room = kMaxPrepared - out.size();
  out.append(p, n <= room ? n : SjisPrefix(p, n, room));
}

// The window shown for a speaker label, as for a choice list.
void ShowWindowForLabel(CMsgWindow* w) {
  w->m_cState = kWndShown;
  RedrawMsgWindow(w, kScrCompose, 1);
}

struct Prepared {
  std::string text;
  int32_t count = 0;
  std::string speaker;
  bool named = false;  // a speaker label was met
};

const std::string* LiveTextVariable(const std::string& name) { return FindTextVariable(name); }

std::string ReadSpeakerLabelFrom(const char* p, const char** end, const TextVarFn& lookup);

// The copy both preparations share. `step`: the interpreter step's (label kept, window moved,
// characters counted); otherwise the one after loading a game (the label only names the speaker).
// Text variables are read through lookup.
Prepared CopyTextLine(const std::string& line, bool step, const TextVarFn& lookup) {
  Prepared r;
  std::string& out = r.text;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n && line[i] != 0) {
    const char c = line[i];
    if (IsLead(c)) {
      const size_t w = i + 1 < n ? 2 : 1;
      AppendBounded(out, line.data() + i, w);
      i += w;
      if (step) ++r.count;
    } else if (c == '[') {
      CMsgWindow* w = nullptr;
      if (step) {
        AppendBounded(out, "[", 1);
        w = CurrentMsgWindow();
        if (!w) ScriptBox(SJ("名前ラベルを表示するカレントウィンドウが設定されていません。"), SJ("デバッグ"));
        else if (w->m_cState != kWndShown) ShowWindowForLabel(w);
      }
      const char* end = nullptr;
      const std::string name = ReadSpeakerLabelFrom(line.c_str() + i, &end, lookup);
      const size_t stop = static_cast<size_t>(end - line.c_str());
      if (step) {
        // The label's own bytes stay for the typewriter, which reads past them to ']'.
        for (size_t k = i + 1; k < stop && line[k] != ']';) {
          if (IsLead(line[k]) && k + 1 < n) {
            AppendBounded(out, line.data() + k, 2);
            k += 2;
          } else if (IsEscape(line[k]) && k + 1 < n && (line[k + 1] == 's' || line[k + 1] == 'S')) {
            k += 2;
            ReadVarName(line, k);
          } else {
            AppendBounded(out, line.data() + k, 1);
            ++k;
          }
        }
      }
      r.speaker = name;
      r.named = true;
      if (step) g_szSpeakerName = name;
      const bool closed = stop > i && line[stop - 1] == ']';
      if (step && closed) {
        AppendBounded(out, "]", 1);
        if (w) {
          w->m_cLine = 1;
          w->m_cColumn = 0;
          w->m_sCurX = w->m_sHomeX;
          typewriter::LineDown(*w);
        }
      }
      i = stop;
    } else if (IsEscape(c)) {
      const char x = i + 1 < n ? line[i + 1] : '\0';
      const int lower = std::tolower(static_cast<unsigned char>(x));
      if (lower == 'c') {
        AppendBounded(out, line.data() + i, 2);
        i += 2;
        const size_t from = i;
        while (i < n && line[i] != 0 && !IsLead(line[i]) && line[i] != '[' && !IsEscape(line[i])) ++i;
        AppendBounded(out, line.data() + from, i - from);
      } else if (lower == 'f' || lower == 'i') {
        AppendBounded(out, line.data() + i, 2);
        break;
      } else if (lower == 'n') {
        AppendBounded(out, line.data() + i, 2);
        i += 2;
        if (step)
          if (CMsgWindow* w = CurrentMsgWindow()) {
            w->m_cLine += 1;
            w->m_cColumn = 0;
          }
      } else if (x >= '0' && x <= '9') {
        AppendBounded(out, line.data() + i, 2);
        i += 2;
        if (step) ++r.count;
      } else if (lower == 's') {
        i += 2;
        const std::string name = ReadVarName(line, i);
        if (const std::string* v = lookup(name)) AppendBounded(out, v->data(), v->size());
      } else {
        // An escape the line does not know ends it.
        break;
      }
    } else {
      AppendBounded(out, &line[i], 1);
      ++i;
    }
  }
  return r;
}

void ResetCursors() {
  const char* start = g_pszLineBuf.c_str();
  g_RootContext.m_pszText = g_RootContext.m_pszCursor = start;
  CScriptContext& ctx = InnermostContext();
  ctx.m_pszText = ctx.m_pszCursor = start;
}

bool NextLineEmpty() {
  const CScriptContext& ctx = InnermostContext();
  if (!ctx.m_pLines) return false;
  const CSymbol* next = ctx.m_pLines->At(static_cast<int64_t>(ctx.m_nLine) + 1);
  return next && next->text.empty();
}

// The page goes on after a text that ended without a wait: the window as it was, with the page
// text printed again.
void RestoreInlinePage(CMsgWindow* w) {
  using typewriter::WrapAdd;
  const RECT r{w->m_sX, w->m_sY, WrapAdd(w->m_sX, w->m_sWidth - 1), WrapAdd(w->m_sY, w->m_sHeight - 1)};
  CopyScreenRect(&r, g_pComposeBits, g_pDisplayBits, r);
  if (w->HasFrame() && g_pVsDisplay)
    DrawSprite(&w->m_Frame, WrapAdd(w->m_sX, w->m_Frame.m_sX), WrapAdd(w->m_sY, w->m_Frame.m_sY), g_pVsDisplay, 0, w->m_Frame.m_cCellsM1,
               255, 0, 0);
  w->Home();
  const char* page = g_pszPageText.c_str();
  if (!g_szSpeakerName.empty()) {
    DrawNameLabel(g_szSpeakerName, w, nullptr, 1, w->HasFrame() ? 1 : 0);
    w->m_sCurX = w->m_sHomeX;
    typewriter::LineDown(*w);
    w->m_cColumn = 0;
    w->m_cLine = 0;
    // The name is shown already; the page's own label is not printed twice.
    if (*page == '[') ReadSpeakerLabel(page, &page);
  }
  DrawWindowString(w, page);
  for (const auto& b : w->m_Buttons)
    if (b) DrawWindowButton(b.get(), WrapAdd(w->m_sX, b->m_sX), WrapAdd(w->m_sY, b->m_sY), 0, b->m_cCellsM1, kScrCompose, kScrDisplay);
  PresentRect(w->Rect());
  w->m_cState = kWndShown;
  g_bTextInline = 0;
}

}  // namespace

size_t SjisPrefix(const char* text, size_t n, size_t max) { return plat::sjis_prefix(text, n, max); }

bool TextEndsWithPageEnd(const std::string& text) {
  size_t i = 0;
  bool last = false;
  while (i < text.size()) {
    if (IsLead(text[i]) && i + 1 < text.size()) {
      last = false;
      i += 2;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      last = text[i + 1] == 'f' || text[i + 1] == 'F';
      i += 2;
    } else {
      last = false;
      i += 1;
    }
  }
  return last;
}

const std::string* FindTextVariable(const std::string& name) {
  if (name.empty()) return nullptr;
  const CSymbol* v = SymFind(InnermostContext().m_pVars, name);
  if (!v) v = SymFind(g_RootContext.m_pVars, name);
  return v && v->type == '$' ? &v->text : nullptr;
}

std::string ReadSpeakerLabel(const char* p, const char** end) { return ReadSpeakerLabelFrom(p, end, LiveTextVariable); }

namespace {
std::string ReadSpeakerLabelFrom(const char* p, const char** end, const TextVarFn& lookup) {
  std::string name;
  if (*p == '[') ++p;
  while (*p && *p != ']') {
    if (IsLead(*p) && p[1]) {
      name.append(p, 2);
      p += 2;
    } else if (IsEscape(*p) && (p[1] == 's' || p[1] == 'S')) {
      const char* q = p + 2;
      std::string var;
      while (IsNameByte(*q)) var += *q++;
      if (const std::string* v = lookup(var)) name += *v;
      p = q;
    } else {
      name += *p++;
    }
    if (name.size() > kMaxSpeakerName) name.resize(SjisPrefix(name.c_str(), name.size(), kMaxSpeakerName));
  }
  if (*p == ']') ++p;
  if (end) *end = p;
  return name;
}
}  // namespace

void PrepareTextLine(const std::string& line) {
  if (CQorBase* qb = g_App.m_pQorBase) qb->m_bRepeatStep = 0;
  Prepared r = CopyTextLine(line, true, LiveTextVariable);
  if (g_nScriptMode != 2 && NextLineEmpty()) r.text += "\\f";
  g_pszLineBuf = r.text;
  ResetCursors();
  // A text with nothing in it shows nothing and waits for nothing.
  if (r.text.empty()) {
    MarkRead();
    return;
  }
  AppendBacklog(r.text);
  MarkRead();
  // The run log shows what the player is given to read.
  plat::trace("text", plat::sjis_to_utf8(r.text));
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) {
    ScriptBox(SJ("テキストを表示するカレントウィンドウが設定されていません。"), SJ("デバッグ"));
    return;
  }
  if (g_bTextInline) {
    RestoreInlinePage(w);
  } else {
    if (w->m_cState == kWndDefined) w->m_cState = kWndHidden;
    w->m_cColumn = 0;
    w->m_cLine = 0;
  }
  SetAutoDeadline(r.count);
  SetSceneAction(kTextAction, g_nCurMsgWindow);
  g_nPendState = PND_MSGOUT;
  if (g_nScriptMode == 0)
    if (CQorBase* qb = g_App.m_pQorBase) {
      qb->m_bSaveEnabled = 0;
      qb->m_bLoadEnabled = 0;
    }
}

void PrepareEmptyLine() {
  if (g_nScriptMode != 2 || g_pszPageText.empty() || g_bTextInline) return;
  AppendBacklog("\\n");
  AppendPageText("\\n", 2);
  MarkRead();
  if (CMsgWindow* w = CurrentMsgWindow()) typewriter::NewLine(*w);
}

std::string PreparedStoredText(const std::string& text, const TextVarFn& lookup, std::string* speaker) {
  const char c = text.empty() ? '\0' : text[0];
  if (!(c == '\\' || c == '@' || c == '[' || IsLead(c))) return std::string();
  Prepared r = CopyTextLine(text, false, lookup);
  if (speaker && r.named) *speaker = r.speaker;
  return r.text;
}

void PreprocessMessageText(const std::string& text) {
  g_pszLineBuf = PreparedStoredText(text, LiveTextVariable, &g_szSpeakerName);
  g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
}
