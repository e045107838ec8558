/*
 * Runs the '^' lines of a script: jumps, calls, returns, if and switch blocks, and loops.
 * RunControlKeyword finds the word in the keyword table and moves a context with PositionOnLine;
 * ScriptStep then runs the line below that position, so landing on a branch line enters its body.
 * Calls and loops keep their frames on the root context's m_pCallStack, also when a macro line
 * opens them. The scan helpers walk ahead through the line list to find where a block goes on.
 */
#include <string>

#include "platform/cp932.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_state.h"
#include "script/text_ops.h"
#include "script/tokens.h"

namespace {

// The order must match enum Ctl, because the index FindKeyword returns is used as the case value.
// The words after "endw" have no enumerator and are turned away by the k > kEndw test.
const char* const g_apszCtlKeyword[] = {"jp",   "go",   "jsb", "gsb",  "ret", "if",    "elif", "else",
                                        "endi", "sw",   "case", "df",  "ends", "wh",  "cont", "brk",
                                        "endw", "for",  "endf", "do",  "untl", "macro", "endm", ""};
enum Ctl { kJp, kGo, kJsb, kGsb, kRet, kIf, kElif, kElse, kEndi, kSw, kCase, kDf, kEnds, kWh, kCont, kBrk, kEndw };

CSymList& Stack() { return g_RootContext.m_pCallStack; }

void SetIfLabel(int32_t n) { g_szLocalLabel = "^if" + std::to_string(n); }
void SetSwLabel(int32_t n) { g_szLocalLabel = "^sw" + std::to_string(n); }

// Met while running a branch: the rest of the block is skipped to its end, which becomes the
// position and the block's local label.
void SkipRestOfBranch(CScriptContext& ctx, int32_t n, const char* kind, void (*set_label)(int32_t)) {
  CSymbol* r = ctx.m_pLine;
  int32_t line = n;
  SkipBlock(r, line, kind, false);
  PositionOnLine(ctx, line);
  set_label(line);
}

// Searches from the tail, so of two nested "wh" frames the inner one is found. Null when no frame
// has either name.
CSymbol* NewestFrame(const char* a, const char* b = nullptr) {
  for (CSymbol* r = Stack().Tail(); r; r = r->prev)
    if (r->name == a || (b && r->name == b)) return r;
  return nullptr;
}

// Removes the frames above rec; rec stays.
void CutBackTo(CSymbol* rec) {
  while (Stack().Tail() && Stack().Tail() != rec) Stack().Unlink(Stack().Tail());
}

// Drops the open calls and loops: the newest "top" frame becomes the last one, or an emptied stack
// gets a new one.
void ResetToTop() {
  if (CSymbol* top = NewestFrame("top")) CutBackTo(top);
  else {
    Stack().Clear();
    SymAppendInt("top", Stack(), 0);
  }
}

// The condition of a control line after its keyword and '('.
int32_t ConditionOf(const CSymbol* rec) {
  // The + 1 steps over the '^'.
  const char* q = rec->text.c_str() + 1;
  std::string word;
  ReadIdent(q, word);
  if (*q == '(') ++q;
  int32_t r = EvalCondition(q);
  // The line evaluated here is looked at from another line, so a dropped evaluation counts as
  // false and the flag is lowered before the caller goes on.
  if (g_bLineDropped) {
    g_bLineDropped = false;
    return 0;
  }
  return r;
}

// A label operand: a name, or '$' and a text variable.
bool ReadLabelOperand(const char*& p, std::string& out) {
  if (*p == '$') {
    ++p;
    std::string var;
    ReadIdent(p, var);
    CSymbol* v = SymFind(g_RootContext.m_pVars, var);
    if (!v || v->type != '$') {
      ScriptBox(SJ("変数$") + var + SJ("は宣言されていません。"), SJ("デバッグ"));
      return false;
    }
    out = v->text;
    return true;
  }
  ReadIdent(p, out);
  return true;
}

// With here set, the label belongs to the script already loaded and file stays empty.
struct Target {
  std::string file, label;
  bool here = false;
};

// A text variable holding "ch1.END" gives file "ch1" and label "END", "ch1" alone gives label
// "START", and ".END" stays in the loaded script. The directly written forms "ch1.END)", "ch1)"
// and ".END)" come out the same way.
bool ReadJumpTarget(const char*& p, Target& t) {
  if (*p == '$') {
    std::string text;
    if (!ReadLabelOperand(p, text)) return false;
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
      t.file = text;
      t.label = "START";
    } else if (dot == 0) {
      t.here = true;
      t.label = text.substr(1);
    } else {
      t.file = text.substr(0, dot);
      t.label = text.substr(dot + 1);
    }
    return true;
  }
  if (*p == '.') {
    ++p;
    t.here = true;
    ReadIdent(p, t.label);
    return true;
  }
  ReadIdent(p, t.file);
  if (*p == ')') {
    t.label = "START";
    return true;
  }
  if (*p == '.') {
    ++p;
    ReadIdent(p, t.label);
    return true;
  }
  ScriptBox(SJ("^go のジャンプ先指定が間違っています。"), SJ("スクリプトエラー"));
  return false;
}

// Moves the root context onto the target's label line, so the next step runs the line after it.
void JumpTo(const Target& t) {
  CScriptContext& root = g_RootContext;
  if (!t.here) {
    root.m_szFile = t.file;
    g_szLabel = t.label;
    g_szLocalLabel.clear();
    LoadScript(t.file, t.label.c_str());
    // ScriptStep adds one before it runs a line, so stepping back by one makes the line number
    // left by the load the next to run.
    PositionOnLine(root, root.m_nLine - 1);
    return;
  }
  CSymbol* lab = SymFind(g_pLabelList, t.label);
  if (!lab) {
    g_szLabel = t.label;
    g_szLocalLabel.clear();
    ReplaceWithBuiltInScript(root.m_szFile, t.label);
    PositionOnLine(root, root.m_nLine - 1);
    return;
  }
  PositionOnLine(root, lab->nValue);
  // jp and jsb look their names up in g_pLocalLabelList, so the labels are collected again from
  // the line below the new label.
  CollectLocalLabels(lab->nValue + 1);
  g_szLabel = t.label;
  g_szLocalLabel.clear();
}

// A call or loop frame past the depth limit: the box, and the line does nothing.
bool StackFull(const char* keyword, const char* what_utf8) {
  // Calls and loops share this one count, and a "top" frame is counted too. The test comes before
  // the new frame is appended.
  if (Stack().Count() <= kMaxCallDepth) return false;
  ScriptBox(SJ("^") + keyword + SJ(what_utf8), SJ("スクリプトエラー"));
  return true;
}

void MissingLoopBox(const char* keyword) {
  ScriptBox(SJ("^") + keyword + SJ(" に対応する ^wh がありません。"), SJ("デバッグ"));
}

// Walks down from a false if to the line where running goes on: an else, an endi, or the first
// elif whose condition holds. A nested if is passed with SkipBlock, and the line it lands on is
// read again and judged like the others. When the list runs out, the position is its last line and
// the next step finds no line in this context.
void ScanFalseIf(CScriptContext& ctx) {
  CSymbol* r = ctx.m_pLine;
  int32_t line = ctx.m_nLine;
  std::string word;
  while (r->next) {
    r = r->next;
    ++line;
    ControlKeywordOf(r, word);
    if (word == "if") {
      SkipBlock(r, line, "if", true);
      ControlKeywordOf(r, word);
      if (word != "endi" && word != "else" && word != "elif") break;
    }
    if (word == "endi" || word == "else") break;
    if (word == "elif" && ConditionOf(r)) break;
  }
  PositionOnLine(ctx, line);
  SetIfLabel(line);
}

// Stops on the first case that equals the value, or on df or ends, whichever comes first; cases
// below a df are not tried. Only literals are compared: a quoted text when text is set, otherwise
// a number, and a case of the other kind is passed over.
void ScanSwitch(CScriptContext& ctx, bool text, const std::string& s, int32_t v) {
  CSymbol* r = ctx.m_pLine;
  int32_t line = ctx.m_nLine;
  std::string word, tok;
  while (r->next) {
    r = r->next;
    ++line;
    ControlKeywordOf(r, word);
    if (word == "ends" || word == "df") break;
    if (word == "case") {
      // The 5 is the length of "^case". For "^case(3)" q then stands on '(', the next line passes
      // it, and "3" is compared with v.
      const char* q = r->text.c_str() + 5;
      if (*q == '(') ++q;
      if (text && *q == '"') {
        ++q;
        ReadQuoted(q, tok);
        if (tok == s) break;
      } else if (!text && ((*q >= '0' && *q <= '9') || *q == '-' || *q == '~')) {
        ReadNumberText(q, tok);
        if (ParseInteger(tok) == v) break;
      }
    } else if (word == "sw") {
      if (!r->next) break;
      r = r->next;
      ++line;
      SkipBlock(r, line, "sw", false);
    }
  }
  PositionOnLine(ctx, line);
  SetSwLabel(line);
}

// ^endw and ^cont: evaluate the loop's condition again.
void LoopBack(CScriptContext& ctx, bool cont, const char* keyword) {
  // Drops the frames above the loop's own, then tests the wh line again. A true condition keeps
  // the frame and positions on the wh line, so the body runs again without a second frame being
  // pushed.
  CSymbol* frame = NewestFrame("wh");
  if (!frame) return MissingLoopBox(keyword);
  CutBackTo(frame);
  const int32_t wh_line = frame->nValue;
  CSymbol* wh = ctx.m_pLines ? ctx.m_pLines->At(wh_line) : nullptr;
  if (wh && ConditionOf(wh)) {
    PositionOnLine(ctx, wh_line);
    return;
  }
  Stack().Unlink(frame);
  // After endw the step simply goes on below it. A cont is still inside the body, so the block has
  // to be skipped from its top.
  if (!cont || !wh) return;
  if (!wh->next) return PositionOnLine(ctx, wh_line);
  CSymbol* r = wh->next;
  int32_t line = wh_line + 1;
  SkipBlock(r, line, "wh", false);
  PositionOnLine(ctx, line);
}

}  // namespace

// p stands just after the '^'. An unknown word does nothing. Each case either moves a context or
// returns and lets the step go on with the next line.
void RunControlKeyword(CScriptContext& running, const char* p) {
  std::string word;
  ReadIdent(p, word);
  const int k = FindKeyword(g_apszCtlKeyword, word);
  if (k < 0 || k > kEndw) return;
  if (*p == '(') ++p;
  CScriptContext* pctx = &running;
  // D13: jumps, calls and returns inside a macro end the macro chain and act on the root.
  if (k <= kRet && pctx != &g_RootContext) {
    // This destroys the context that running refers to, so from here on only the root may be used.
    // p stays valid because it points into the macro's stored line, which the context only
    // borrows. The root still stands on the line that called the macro, so a later ret comes back
    // below that call.
    EndMacroChain();
    pctx = &g_RootContext;
  }
  CScriptContext& ctx = *pctx;
  CScriptContext& root = g_RootContext;
  const int32_t n = ctx.m_nLine;
  switch (k) {
    case kJp:
    case kJsb: {
      std::string name;
      if (!ReadLabelOperand(p, name)) return;
      CSymbol* lab = SymFind(g_pLocalLabelList, name);
      if (!lab) {
        ScriptBox(SJ("ローカルラベル ") + name + SJ(" は存在しません。"), SJ("デバッグ"));
        return;
      }
      if (k == kJsb) {
        if (StackFull("jsb", " の呼び出しが深すぎます。")) return;
        // ret reads these nested entries by position: the label first, then the line.
        CSymbol* f = SymAppend("jsb", Stack(), '*');
        SymAppendText("jsb", f->Nested(), g_szLabel);
        SymAppendInt("jsb", f->Nested(), root.m_nLine);
      }
      PositionOnLine(root, lab->nValue);
      g_szLocalLabel = name;
      if (k == kJp) {
        // A jp leaves the loops and jsb calls opened since the newest gsb but keeps that gsb, so
        // its ret still works. With no gsb open the stack goes back to "top".
        if (CSymbol* gsb = NewestFrame("gsb")) CutBackTo(gsb);
        else ResetToTop();
      }
      return;
    }
    case kGo:
    case kGsb: {
      Target t;
      // The target is read before a frame is pushed, so a bad target leaves the stack as it was.
      if (!ReadJumpTarget(p, t)) return;
      if (k == kGsb) {
        if (StackFull("gsb", " の呼び出しが深すぎます。")) return;
        // The frame must be filled before JumpTo overwrites the file, labels and line. The order
        // file, label, line, local label is the one ret reads back.
        CSymbol* f = SymAppend("gsb", Stack(), '*');
        SymAppendText("gsb", f->Nested(), root.m_szFile);
        SymAppendText("gsb", f->Nested(), g_szLabel);
        SymAppendInt("gsb", f->Nested(), root.m_nLine);
        SymAppendText("gsb", f->Nested(), g_szLocalLabel);
      }
      JumpTo(t);
      // A go gives up each open call and loop; a gsb keeps them for its ret.
      if (k == kGo) ResetToTop();
      return;
    }
    case kRet: {
      // The newest call of either kind is the one returned from. Cutting back to it also drops
      // loops that the called part left open.
      CSymbol* f = NewestFrame("jsb", "gsb");
      if (!f) {
        ScriptBox(SJ("^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。"), SJ("デバッグ"));
        root.m_bEnded = true;
        SetRepeatStep(0);
        return;
      }
      CutBackTo(f);
      CSymbol* a = f->list ? f->list->Head() : nullptr;
      if (f->name == "jsb") {
        CSymbol* l = a ? a->next : nullptr;
        const int32_t line = l ? l->nValue : root.m_nLine;
        Stack().Unlink(f);
        g_szLocalLabel.clear();
        PositionOnLine(root, line);
        return;
      }
      CSymbol* b = a ? a->next : nullptr;
      CSymbol* c = b ? b->next : nullptr;
      CSymbol* d = c ? c->next : nullptr;
      std::string file = a ? a->text : std::string(), label = b ? b->text : std::string("START");
      std::string local = d ? d->text : std::string();
      // The values are taken out before the frame is unlinked.
      const int32_t line = c ? c->nValue : 0;
      Stack().Unlink(f);
      root.m_szFile = file;
      g_szLabel = label;
      g_szLocalLabel = local;
      LoadScript(file, label.c_str());
      // Comes after LoadScript, so the saved line replaces the position the load left. The saved
      // line is the gsb itself, and the step goes on below it.
      PositionOnLine(root, line);
      return;
    }
    case kIf:
      SetIfLabel(n);
      {
        int32_t cond = EvalCondition(p);
        // A dropped line moves nothing, so here it goes on below the if just as a true condition
        // does.
        if (g_bLineDropped || cond) return;
      }
      return ScanFalseIf(ctx);
    case kElif:
    case kElse:
      // When ScanFalseIf picks an else or elif, the step goes on below that line. Running onto one
      // therefore means that the branch above it is finished.
      return SkipRestOfBranch(ctx, n, "if", SetIfLabel);
    case kEndi:
      SetIfLabel(n);
      return;
    case kSw: {
      SetSwLabel(n);
      const char sigil = *p;
      // Without a variable as operand nothing moves, and the step goes on below the sw.
      if (sigil != '$' && sigil != '%') return;
      ++p;
      std::string name;
      ReadIdent(p, name);
      CSymbol* v = SymFind(root.m_pVars, name);
      if (!v || v->type != sigil) {
        ScriptBox(SJ("変数") + sigil + name + SJ("は宣言されていません。"), SJ("デバッグ"));
        return;
      }
      return ScanSwitch(ctx, sigil == '$', v->text, v->nValue);
    }
    case kCase:
    case kDf:
      // A case ends the branch above it, so there is no fall-through into the next one.
      return SkipRestOfBranch(ctx, n, "sw", SetSwLabel);
    case kEnds:
      SetSwLabel(n);
      return;
    case kWh: {
      int32_t cond = EvalCondition(p);
      if (g_bLineDropped) return;
      if (cond) {
        if (StackFull("wh", " の入れ子が深すぎます。")) return;
        // The frame keeps the line of the wh, which LoopBack needs to find the condition again.
        SymAppendInt("wh", Stack(), n);
        return;
      }
      if (!ctx.m_pLine->next) return;
      CSymbol* r = ctx.m_pLine->next;
      int32_t line = n + 1;
      SkipBlock(r, line, "wh", false);
      PositionOnLine(ctx, line);
      return;
    }
    case kEndw:
      return LoopBack(ctx, false, "endw");
    case kCont:
      return LoopBack(ctx, true, "cont");
    case kBrk: {
      CSymbol* frame = NewestFrame("wh");
      if (!frame) return MissingLoopBox("brk");
      // Frames above the loop go first, then the loop's own, so an enclosing loop becomes the
      // newest "wh" again.
      CutBackTo(frame);
      Stack().Unlink(frame);
      CSymbol* r = ctx.m_pLine;
      int32_t line = n;
      SkipBlock(r, line, "wh", false);
      PositionOnLine(ctx, line);
      return;
    }
  }
}
