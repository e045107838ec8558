// The typewriter's step: the text of the line buffer into the current window at the player's
// speed, its escapes, the speaker label, the waits at line and page ends, and the page text.
#include "scene/typewriter.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/trace.h"
#include "scene/action_queue.h"
#include "scene/msg_window.h"
#include "scene/refresh.h"
#include "scene/scene_runner.h"
#include "scene/typewriter_cursor.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "script/text_line.h"
#include "sound/sound_request.h"

std::string g_pszPageText;
int32_t g_nBracketDepth = 0;
std::string g_szSpeakerName;
uint32_t g_dwLastCharTime = 0;
int32_t g_bTextInline = 0;

namespace {

using namespace typewriter;

constexpr int32_t kTextAction = 75;
constexpr int32_t kWindowClear = 1;
constexpr uint32_t kSpeedMs[] = {90, 45, 16};

bool IsLead(char c) { return plat::is_sjis_lead(static_cast<unsigned char>(c)); }
bool IsEscape(char c) { return c == '\\' || c == '@'; }

// Where a context pointer stands in the line buffer; a pointer that is not into it reads as the
// start.
size_t BufOffset(const char* p) {
  const auto base = reinterpret_cast<uintptr_t>(g_pszLineBuf.c_str());
  const auto at = reinterpret_cast<uintptr_t>(p);
  if (!p || at < base || at - base > g_pszLineBuf.size()) return 0;
  return static_cast<size_t>(at - base);
}

void UpdateBracketDepth(uint32_t code) {
  switch (code) {
    case 0x8175:  // 「
    case 0x8177:  // 『
    case 0x8169:  // （
      ++g_nBracketDepth;
      break;
    case 0x8176:  // 」
    case 0x8178:  // 』
    case 0x816A:  // ）
      if (--g_nBracketDepth <= 0) g_szSpeakerName.clear();
      break;
    default:
      break;
  }
}

// A text that ends, or never had a character, ends its action.
void EndTextAction() {
  PopSceneAction();
  g_bFrameGate = 0;
}

class Typist {
 public:
  Typist(CMsgWindow& w, CUBitBlt& col, bool rush) : m_w(w), m_col(col), m_bRush(rush) {}

  // One call's typing; returns when the call ends.
  void Run() {
    CScriptContext& root = g_RootContext;
    for (;;) {
      if (g_nPendState == PND_PROMPT) return;
      const char* b = g_pszLineBuf.c_str();
      const size_t len = g_pszLineBuf.size();
      size_t pos = BufOffset(root.m_pszCursor);
      const size_t text = BufOffset(root.m_pszText);
      if (pos >= len || b[pos] == 0) return EndOfText(pos, text);
      const char c = b[pos];
      if (IsEscape(c)) {
        const char x = b[pos + 1];
        if (x >= '0' && x <= '9') {
          Cell(pos, len);
        } else {
          switch (std::tolower(static_cast<unsigned char>(x))) {
            case 'c':
              if (!Voice(pos + 2, len)) return;
              break;
            case 'n':
              NewLine(m_w);
              root.m_pszCursor = b + pos + 2;
              break;
            case 'p':
              LineWait(pos + 2, text);
              break;
            case 'f':
              return PageWait(pos + 2, text);
            case 'i':
              return NoWaitEnd(pos + 2, text);
            default:
              // The escape character alone is dropped; typing goes on at the byte after it.
              root.m_pszCursor = b + pos + 1;
              continue;
          }
        }
      } else if (c == '[') {
        Label(pos + 1, len);
      } else {
        Cell(pos, len);
      }
      if (StepEndsCall()) return;
    }
  }

 private:
  void AppendTyped(size_t from, size_t to) {
    if (to > from) AppendPageText(g_pszLineBuf.c_str() + from, to - from);
  }

  void EndOfText(size_t pos, size_t text) {
    CScriptContext& root = g_RootContext;
    if (pos == 0) {
      // Nothing to show: no wait and nothing for the page.
      if (g_nMsgMode == MSG_PAGE) g_nMsgMode = MSG_NORMAL;
      ResumeWait();
      return EndTextAction();
    }
    AppendTyped(text, pos);
    AppendPageText("\\n", 2);
    root.m_pszText = g_pszLineBuf.c_str();
    MarkRead();
    PlaceIconAtCursor(m_w, m_w.m_LineIcon);
    EndOfTextLine(m_w);
    if (!IsSkipping()) {
      g_dwIconTime = 0;
      g_nPendState = PND_PROMPT;
      // The rest-of-the-page mode and a script's skip-disable both last only as long as the text.
      g_nMsgMode = MSG_NORMAL;
      AddWindowArea(m_col, m_w);
    } else {
      ResumeWait();
    }
    // The line wait belongs to the click now; a following wait must not type the text again.
    EndTextAction();
  }

  // false when the call ends here (no "cv" variable).
  bool Voice(size_t name, size_t len) {
    CScriptContext& root = g_RootContext;
    const char* b = g_pszLineBuf.c_str();
    root.m_pszCursor = b + name;
    CSymbol* cv = SymFind(g_RootContext.m_pVars, "cv");
    if (!cv) {
      ScriptBox(SJ("cvコマンドが未使用です。"), SJ("デバッグ"));
      return false;
    }
    size_t e = name;
    while (e < len && e - name < kMaxVoiceEscape && b[e] != 0 && !IsLead(b[e]) && !IsEscape(b[e])) ++e;
    const std::string file = (cv->type == '$' ? cv->text : std::string()) + std::string(b + name, e - name);
    root.m_pszCursor = b + e;
    if (!IsSkipping()) PlaySoundFile(1, file, "cv", 0);
    return true;
  }

  void LineWait(size_t after, size_t text) {
    CScriptContext& root = g_RootContext;
    if (g_nMsgMode == MSG_NOSKIP || g_nMsgMode == MSG_NORMAL) {
      PlaceIconAtCursor(m_w, m_w.m_LineIcon);
      g_dwIconTime = 0;
      g_nPendState = PND_PROMPT;
      AddWindowArea(m_col, m_w);
    }
    AppendTyped(text, after);
    root.m_pszText = root.m_pszCursor = g_pszLineBuf.c_str() + after;
    g_bFrameGate = 0;
  }

  void PageWait(size_t after, size_t text) {
    CScriptContext& root = g_RootContext;
    PopSceneAction();
    root.m_pszCursor = g_pszLineBuf.c_str() + after;
    if (IsSkipping()) {
      // The clear resumes the script.
      SetSceneAction(kWindowClear);
      g_bFrameGate = 0;
      return;
    }
    if (m_w.m_nPageIconMode == -1) PlaceIconAtCursor(m_w, m_w.m_PageIcon);
    g_dwIconTime = 0;
    g_nPendState = PND_FPROMPT;
    CmdSaveEnable();
    CmdLoadEnable();
    AppendTyped(text, after);
    root.m_pszText = g_pszLineBuf.c_str();
    MarkRead();
    // "The rest of the page" ends with the page.
    if (g_nMsgMode == MSG_PAGE) g_nMsgMode = MSG_NORMAL;
    g_bFrameGate = 0;
  }

  void NoWaitEnd(size_t after, size_t text) {
    CScriptContext& root = g_RootContext;
    root.m_pszCursor = g_pszLineBuf.c_str() + after;
    AppendTyped(text, after);
    root.m_pszText = g_pszLineBuf.c_str();
    MarkRead();
    g_bTextInline = 1;
    ResumeWait();
    EndTextAction();
  }

  void Label(size_t pos, size_t len) {
    const char* b = g_pszLineBuf.c_str();
    DrawNameLabel(g_szSpeakerName, &m_w, &m_col, 1, m_w.HasFrame() ? 1 : 0);
    while (pos < len && b[pos] != ']') pos += IsLead(b[pos]) && pos + 1 < len ? 2 : 1;
    if (pos < len) ++pos;
    g_RootContext.m_pszCursor = b + pos;
    m_w.m_sCurX = m_w.m_sHomeX;
    m_w.m_cColumn = 0;
    m_w.m_cLine = 0;
    LineDown(m_w);
  }

  void Cell(size_t pos, size_t len) {
    const char* b = g_pszLineBuf.c_str();
    const size_t n = CellBytes(len - pos);
    const char cell[3] = {b[pos], n == 2 ? b[pos + 1] : '\0', '\0'};
    DrawOutlinedCharInWindow(cell);
    UpdateBracketDepth(CellCode(b + pos, n));
    AddCellArea(m_col, m_w);
    pos += n;
    g_RootContext.m_pszCursor = b + pos;
    AdvanceCell(m_w);
    if (WrapAfterCell(b + pos, len - pos, m_w.m_cColumn, m_w.m_cCharsPerLine)) WrapLine(m_w);
  }

  bool StepEndsCall() {
    if (g_nMsgMode == MSG_NOSKIP || g_nMsgMode == MSG_NORMAL) return !m_bRush;
    if (g_bSkipReadOnly && (g_nMsgMode == MSG_SKIP || g_nMsgMode == MSG_SKIPKEY)) {
      const int32_t* mark = MarkRead();
      if (mark && *mark <= g_RootContext.m_nLine) {
        if (g_nMsgMode == MSG_SKIP) ToggleSkipMode();
        else g_nMsgMode = MSG_NORMAL;
        return true;
      }
    }
    return false;
  }

  CMsgWindow& m_w;
  CUBitBlt& m_col;
  bool m_bRush;
};

}  // namespace

void AppendPageText(const char* text, size_t n) {
  if (g_pszPageText.size() >= kMaxPageText) return;
  const size_t room = kMaxPageText - g_pszPageText.size();
  g_pszPageText.append(text, n <= room ? n : SjisPrefix(text, n, room));
}

std::string PageTextWithTyped() {
  std::string s = g_pszPageText;
  if (SceneHeadActionType() != kTextAction) return s;
  const size_t from = BufOffset(g_RootContext.m_pszText);
  const size_t to = BufOffset(g_RootContext.m_pszCursor);
  if (to > from) {
    const size_t room = kMaxPageText > s.size() ? kMaxPageText - s.size() : 0;
    s.append(g_pszLineBuf, from, SjisPrefix(g_pszLineBuf.c_str() + from, to - from, room));
  }
  return s;
}

void UpdateMessageText() {
  if (SceneHeadActionType() != kTextAction) return;
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) {
    // No window to type into: the text cannot be shown and must not hold the script.
    if (g_nPendState == PND_MSGOUT) ResumeWait();
    EndTextAction();
    return;
  }
  if (w->m_cState == kWndHidden) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, kScrCompose, 1);
  }

  if (g_pszLineBuf.empty() || g_pszLineBuf[0] == 0) {
    // Nothing to show: no wait and nothing for the page.
    if (g_nMsgMode == MSG_PAGE) g_nMsgMode = MSG_NORMAL;
    ResumeWait();
    EndTextAction();
    return;
  }

  // Mode 0 forbids skipping, not the player's speed: it types as mode 1 does.
  bool rush = false;
  if (g_nMsgMode == MSG_NORMAL || g_nMsgMode == MSG_NOSKIP) {
    const uint32_t now = plat::time_ms();
    if (g_nTextSpeed >= 0 && g_nTextSpeed <= 2) {
      if (now - g_dwLastCharTime < kSpeedMs[g_nTextSpeed]) return;
    } else if (g_nMsgMode == MSG_NORMAL) {
      g_nMsgMode = MSG_PAGE;
    } else {
      rush = true;
    }
    g_dwLastCharTime = now;
  }

  CUBitBlt col;
  int32_t fw = w->m_Frame.m_sWidth, fh = w->m_Frame.m_sHeight;
  if (fw <= 0 || fh <= 0) {
    fw = w->m_sWidth;
    fh = w->m_sHeight;
  }
  AddArea(col, w->m_sX, w->m_sY, fw, fh);
  if (w->HasFrame() && g_nScriptMode != 2)
    AddArea(col, WrapAdd(w->m_sX, kNameBoxX), WrapAdd(w->m_sY, kNameBoxY), kNameBoxW, kNameBoxH);
  Typist(*w, col, rush).Run();
}
