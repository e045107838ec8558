/*
 * Runs the script one line per step. ScriptStep takes the innermost context, moves it to its next
 * line and picks the handler by the line's first byte: text, assignment, choice list, window
 * change, control line, command or macro. A macro call hangs a new context on the caller's
 * m_pNext, and the chain shrinks again when the macro's lines run out. Each step sets the repeat
 * flag at its start, and lines that must stop the run clear it. g_pszLineBuf is shared by all
 * contexts.
 */
#include "script/interpreter.h"

#include <cmath>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/cp932.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/wait_state.h"
#include "script/command_table.h"
#include "script/handover.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/text_line.h"
#include "script/text_ops.h"
#include "script/tokens.h"

namespace {

bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// A variable of the running context hides a root variable of the same name.
CSymbol* FindTarget(CScriptContext& ctx, const std::string& name) {
  CSymbol* t = SymFind(ctx.m_pVars, name);
  return t ? t : SymFind(g_RootContext.m_pVars, name);
}

// D16: an assignment stores only into a declared target of its own type.
CSymbol* AssignTarget(CScriptContext& ctx, char sigil, const std::string& name) {
  CSymbol* t = FindTarget(ctx, name);
  if (!t) {
    ScriptBox(SJ("代入先の変数") + sigil + name + SJ("は宣言されていません。"), SJ("デバッグ"));
    return nullptr;
  }
  if (t->type != sigil) {
    ScriptBox(SJ("代入先の変数") + sigil + name + SJ("の型が不正です。"), SJ("デバッグ"));
    return nullptr;
  }
  return t;
}

// Joins the operands into result and stores at the end, so a target named on the right is read
// with its old value. An undeclared variable or constant leaves the target unchanged.
void TextAssignment(CScriptContext& ctx, const char* p) {
  std::string name, op, tok;
  ReadIdent(p, name);
  ReadOperator(p, op);
  const int k = op.empty() ? -1 : FindOperator(op);
  CSymbol* target = AssignTarget(ctx, '$', name);
  if (!target) return;
  std::string result;
  for (;;) {
    const char c = SkipBlanks(p);
    if (c == '$') {
      ++p;
      ReadIdent(p, tok);
      CSymbol* v = FindTarget(ctx, tok);
      if (!v || v->type != '$') {
        ScriptBox(SJ("変数$") + tok + SJ("は宣言されていません。"), SJ("デバッグ"));
        return;
      }
      result += v->text;
      g_nStepTextBytes += v->text.size();
    } else if (c == '"') {
      ++p;
      ReadQuoted(p, tok);
      result += tok;
    } else {
      ReadIdent(p, tok);
      if (tok.empty()) break;
      CSymbol* kc = SymFind(g_pConstList, tok);
      if (!kc) {
        ScriptBox(SJ("名前付き定数 ") + tok + SJ(" は定義されていません。"), SJ("デバッグ"));
        return;
      }
      if (kc->type == '%') result += std::to_string(kc->nValue);
      else if (kc->type == '$') result += kc->text;
    }
    // Cut after each operand, so a long chain cannot grow without limit, and on a character
    // boundary, so no two-byte character is split.
    if (result.size() > kMaxLineBytes) CutOnCharBoundary(result, kMaxLineBytes);
    if (SkipBlanks(p) != '+') break;
    ++p;
  }
  if (k == 26) target->text = std::move(result);
  else if (k == 0) target->text += result;
  else return;
  // Needed after an append: both parts can be within the limit while their sum is not.
  CutOnCharBoundary(target->text, kMaxLineBytes);
}

void IntegerAssignment(CScriptContext& ctx, const char* p) {
  std::string name, op;
  ReadIdent(p, name);
  ReadOperator(p, op);
  const int k = op.empty() ? -1 : FindOperator(op);
  CSymbol* target = AssignTarget(ctx, '%', name);
  if (!target) return;
  // The whole right side is evaluated first: with 4 in the variable, operator 2 and "2+3" store
  // 20. A dropped line keeps the old value.
  const int32_t v = EvalExpr(p);
  if (g_bLineDropped) return;
  const int32_t a = target->nValue;
  // The unsigned copies let the cases below wrap on overflow, which is undefined for signed
  // values.
  const uint32_t ua = static_cast<uint32_t>(a), uv = static_cast<uint32_t>(v);
  auto zero_divide = [] { ScriptBox(SJ("式の記述に誤りがあります。正しい値は返りません。"), SJ("ゼロ除算エラー")); };
  int32_t r = a;
  switch (k) {
    case 0: r = static_cast<int32_t>(ua + uv); break;
    case 1: r = static_cast<int32_t>(ua - uv); break;
    case 2: r = static_cast<int32_t>(ua * uv); break;
    case 3:
      if (v == 0) zero_divide(), r = 1;
      else r = (a == INT32_MIN && v == -1) ? INT32_MIN : a / v;
      break;
    case 4:
      if (v == 0) zero_divide(), r = 0;
      else r = (a == INT32_MIN && v == -1) ? 0 : a % v;
      break;
    case 5: r = SaturateToInt32(std::trunc(std::pow(static_cast<double>(a), static_cast<double>(v)))); break;
    case 12: r = static_cast<int32_t>(ua & uv); break;
    case 13: r = static_cast<int32_t>(ua | uv); break;
    case 14: r = static_cast<int32_t>(ua ^ uv); break;
    case 15: r = static_cast<int32_t>(~uv); break;
    // The old value plays no part here: an operand of 0 stores -1.
    case 26: r = v; break;
    case 20: case 21: case 22: case 23: case 24: case 25:
      ShowWarning(SJ("不正なオペレータ【") + op + SJ("】が指定されています。"));
      return;
    default:
      return;
  }
  target->nValue = r;
}

// Lays the choices out in the current window, hiding nothing that is already shown, and draws them
// into the composition screen before that area is presented. The choice wait begins only when
// LayoutChoiceList returns 1; an incomplete list is still drawn and handed over.
void ChoiceList(const char* p) {
  SetRepeatStep(0);
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) {
    ScriptBox(SJ("名前ラベルを表示するカレントウィンドウが設定されていません。"), SJ("デバッグ"));
    return;
  }
  if (w->m_cState != kWndShown) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, kScrCompose, 1);
  }
  std::vector<std::string> labels;
  const bool complete = LayoutChoiceList(w, p, &labels) == 1;
  if (complete) g_nPendState = kPendSelect;
  MarkRead();
  g_nChoiceHover = -1;
  DrawChoiceList(w, kScrCompose, 0);
  PresentRect(w->Rect());
  GlideCursorToFirstChoice();
  // The call toggles, so it is made only while skip mode is on.
  if (g_nMsgMode == MSG_SKIP) ToggleSkipMode();
  HandOverChoiceList(labels, complete);
}

// The window number comes from an integer variable, a literal or a named constant. A number with
// no window changes nothing.
void WindowSelect(CScriptContext& ctx, const char* p) {
  std::string tok;
  int32_t index;
  if (*p == '%') {
    ++p;
    ReadIdent(p, tok);
    CSymbol* v = FindTarget(ctx, tok);
    if (!v || v->type != '%') {
      ScriptBox(SJ("変数%") + tok + SJ("は宣言されていません。"), SJ("デバッグ"));
      return;
    }
    index = v->nValue;
  } else if ((*p >= '0' && *p <= '9') || *p == '-') {
    ReadNumberText(p, tok);
    index = ParseInteger(tok);
  } else {
    ReadIdent(p, tok);
    CSymbol* k = SymFind(g_pConstList, tok);
    if (!k || k->type != '%') {
      ScriptBox(SJ("名前付き定数 ") + tok + SJ(" は定義されていません。"), SJ("デバッグ"));
      return;
    }
    index = k->nValue;
  }
  CMsgWindow* selected = MsgWindowAt(index);
  if (!selected) return;
  // The selected window shows or hides as the one it takes over from; with no current window it
  // keeps its own state.
  if (const CMsgWindow* current = CurrentMsgWindow()) selected->m_cState = current->m_cState;
  g_nCurMsgWindow = index;
}

// Counts the macro contexts below the root; 0 when the root runs alone.
int ChainDepth() {
  int n = 0;
  for (CScriptContext* c = &g_RootContext; c->m_pNext; c = c->m_pNext.get()) ++n;
  return n;
}

// Commands are looked up first, so a macro with a command's name is not reached. A word that is
// neither does nothing. The empty last slot is kept out by the kCommandSlots - 1 bound.
void CommandOrMacro(CScriptContext& ctx, const char* p) {
  std::string word;
  int no_repeat = 0;
  const int index = LookupCommand(p, word, no_repeat);
  g_nCmdIndex = index;
  if (no_repeat) SetRepeatStep(0);
  if (index >= 0 && index < kFirstParsedSlot) {
    g_pszLineBuf.assign(p);
    // Taken after the assign, which may move the buffer.
    ctx.m_pszCursor = g_pszLineBuf.c_str();
    // The handlers read the root context's cursor, also when a macro line calls them.
    g_RootContext.m_pszCursor = ctx.m_pszCursor;
    g_apfnCommand[index]();
    return;
  }
  if (index >= kFirstParsedSlot && index < kCommandSlots - 1) {
    ParseArgs(p);
    g_apfnCommand[index]();
    return;
  }
  CSymbol* macro = SymFind(g_pMacroList, word);
  if (!macro || macro->type != '*' || !macro->list) return;
  // Stops a macro that calls itself without end.
  if (ChainDepth() >= kMaxMacroDepth) {
    ScriptBox(SJ("マクロ ") + word + SJ(" の呼び出しが深すぎます。"), SJ("スクリプトエラー"));
    return;
  }
  auto mc = std::make_unique<CScriptContext>();
  // The macro's lines are borrowed from g_pMacroList, not copied, so the macro must outlive this
  // context. Its first line runs in a later step.
  mc->m_pLines = macro->list.get();
  mc->m_pszText = mc->m_pszCursor = g_pszLineBuf.c_str();
  ctx.m_pNext = std::move(mc);
}

CScriptContext* ParentOf(const CScriptContext& ctx) {
  for (CScriptContext* c = &g_RootContext; c; c = c->m_pNext.get())
    if (c->m_pNext.get() == &ctx) return c;
  return nullptr;
}

}  // namespace

void SetRepeatStep(int32_t v) {
  if (CQorBase* qb = g_App.m_pQorBase) qb->m_bRepeatStep = v;
}

// Makes n the current line; ScriptStep runs n + 1 next. To run line n itself, pass n - 1.
void PositionOnLine(CScriptContext& ctx, int32_t n) {
  ctx.m_nLine = n;
  ctx.m_pLine = ctx.m_pLines ? ctx.m_pLines->At(n) : nullptr;
  ctx.m_pszCursor = g_pszLineBuf.c_str();
}

// Each context owns the next one, so this destroys the whole chain; references to inner contexts
// are dead afterwards.
void EndMacroChain() { g_RootContext.m_pNext.reset(); }

void ScriptStep(CScriptContext& start) {
  // Only the innermost context of a chain runs.
  CScriptContext* pctx = &start;
  while (pctx->m_pNext) pctx = pctx->m_pNext.get();
  SetRepeatStep(1);
  CSymbol* line = nullptr;
  for (;;) {
    CScriptContext& ctx = *pctx;
    // The sum is done in 64 bits so that the largest line number cannot overflow.
    line = (!ctx.m_bEnded && ctx.m_pLines) ? ctx.m_pLines->At(static_cast<int64_t>(ctx.m_nLine) + 1) : nullptr;
    if (line) break;
    // A finished macro's parent still stands on the calling line, so the loop goes on with the
    // line below the call. A finished root has no parent and ends the script.
    CScriptContext* parent = &ctx == &g_RootContext ? nullptr : ParentOf(ctx);
    if (!parent) {
      ctx.m_bEnded = true;
      SetRepeatStep(0);
      return;
    }
    // D13: a finished macro hands the step back to its caller within the same step.
    parent->m_pNext.reset();
    pctx = parent;
  }
  CScriptContext& ctx = *pctx;
  ctx.m_nLine += 1;
  ctx.m_pLine = line;
  ctx.m_pszCursor = g_pszLineBuf.c_str();
  ctx.m_pszText = g_pszLineBuf.c_str();
  MarkRead();
  // Lowered for each line, so a line dropped earlier does not affect this one.
  g_bLineDropped = false;
  g_nStepTextBytes += line->text.size();

  const char* p = line->text.c_str();
  const unsigned char c = static_cast<unsigned char>(*p);
  // A text line ends the run of steps. The test for a double-byte lead comes first, so such a line
  // is not judged by the cases below.
  if (c == '\\' || c == '[' || c == '@' || IsSjisLeadByte(c)) {
    SetRepeatStep(0);
    HandOverTextLine(line->text);
    PrepareTextLine(line->text);
  } else if (c == 0) {
    g_pszLineBuf.clear();
    ctx.m_pszCursor = ctx.m_pszText = g_pszLineBuf.c_str();
    HandOverEmptyLine();
    PrepareEmptyLine();
  } else if (c == '$') {
    TextAssignment(ctx, p + 1);
  } else if (c == '%') {
    IntegerAssignment(ctx, p + 1);
  } else if (c == '/') {
    ChoiceList(p);
  } else if (c == ':') {
    // ":name" makes "name" the current local label; a line that starts with "::" leaves it alone.
    if (p[1] != ':') g_szLocalLabel.assign(p + 1);
  } else if (c == '>') {
    WindowSelect(ctx, p + 1);
  } else if (c == '^') {
    RunControlKeyword(ctx, p + 1);
  } else if (IsWordStart(static_cast<char>(c))) {
    // A line with any other first byte does nothing.
    CommandOrMacro(ctx, p);
  }
}

// Raises g_bFrameGate before the step, so the handlers already see it set.
void StepInnermostContext() {
  g_bFrameGate = 1;
  ScriptStep(InnermostContext());
}
