/*
 * Carries out the script's variable commands by reading the rest of the command line as raw text
 * and changing a list of typed symbols. The symbol types are '%' integer, '!' real, '$' text and
 * '*' container. Ordinary names and containers live in the root context's list, globals in
 * g_pGlobalVarList, and both take and global leave a result in the variable "reg". Commands mostly
 * parse with a copy of the cursor and then call ConsumeCommandLine, on errors too, so that no
 * leftover argument text is read as script. Declarations check the list's limit before they add
 * anything.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "script/commands.h"
#include "script/global_data.h"
#include "script/script_state.h"
#include "script/text_ops.h"
#include "script/tokens.h"

// The cursor is taken by reference and moved onto the line's terminating zero, so the next read
// finds an empty line. A null cursor is left as it is.
void ConsumeCommandLine() {
  const char*& p = g_RootContext.m_pszCursor;
  if (p) p += std::strlen(p);
}

// Shows a box only when the script has an integer variable "dbg" that is not 0; otherwise the line
// is dropped silently. It reads through the cursor itself, not a copy. A sigil only marks the
// argument as a variable: the type shown is the one stored, so $n for an integer n still prints
// the integer.
void CmdDebug() {
  const char*& p = g_RootContext.m_pszCursor;
  const CSymbol* dbg = SymFind(g_RootContext.m_pVars, "dbg");
  if (!p || !dbg || dbg->type != '%' || dbg->nValue == 0 || *p != '(') return ConsumeCommandLine();
  ++p;
  const char c = SkipBlanks(p);
  std::string text, tok;
  if (c == '%' || c == '$' || c == '!') {
    ++p;
    ReadIdent(p, tok);
    const CSymbol* v = SymFind(g_RootContext.m_pVars, tok);
    if (!v) {
      text = SJ("変数 ") + tok + SJ(" は宣言されていません。");
    } else if (v->type == '%') {
      text = SJ("整数変数 ") + tok + SJ(" の値は ") + std::to_string(v->nValue) + SJ(" です。");
    } else if (v->type == '$') {
      text = SJ("文字列変数 ") + tok + SJ(" の値は ") + v->text + SJ(" です。");
    } else if (v->type == '!') {
      // The longest float in %f has a sign, 39 digits, the point and 6 decimals: 47 characters and
      // the ending zero, so 64 bytes hold it.
      char buf[64];
      std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v->fValue));
      text = SJ("整数変数 ") + tok + SJ(" の値は ") + buf + SJ(" です。");
    } else {
      // Containers end up here, as they have no single value to print.
      text = tok + SJ(" は表示できません。");
    }
  } else if (c == '"') {
    ++p;
    ReadQuoted(p, text);
  } else {
    ReadNumberText(p, tok);
    text = std::to_string(ParseInteger(tok));
  }
  plat::message_box(g_hWnd, text, SJ("debugコマンド実行"), MB_OK);
  ConsumeCommandLine();
}

namespace {

CSymList& Vars() { return g_RootContext.m_pVars; }

// "reg" takes each result with the result's type; a missing "reg" is made again.
CSymbol& Reg() {
  CSymbol* r = SymFind(Vars(), "reg");
  return r ? *r : *SymAppendText("reg", Vars(), "");
}

// The box takes Shift-JIS text. Literals therefore go through SJ before they are joined to names
// and values from the script, which are used as they are.
void DebugBox(const std::string& text_sjis) { ScriptBox(text_sjis, SJ("デバッグ")); }

// A line that would take the variable list past its limit: the box, and the line does nothing.
bool VarsFull(size_t adding) {
  // A list that ends exactly at the limit still passes. Callers test this before appending,
  // because nothing is taken back afterwards.
  if (Vars().Count() + adding <= kMaxVarRecords) return false;
  ScriptBox(SJ("変数の数が多すぎます。"), SJ("スクリプトエラー"));
  return true;
}

// One value of a container command: a variable's value with its type, a quoted text, a number
// or a named constant.
struct ContainerValue {
  char type = 0;
  int32_t nValue = 0;
  float fValue = 0.0f;
  std::string text;
};

// kEnd is the closing parenthesis or the end of the line. kMissingVar leaves the box to the
// caller, whose wording depends on the command; for kBad the box has already been shown.
enum class ValueRead { kValue, kEnd, kMissingVar, kBad };

// Reads the container's name (bare or quoted) after the opening parenthesis.
bool ReadContainerName(const char*& p, std::string& name) {
  if (SkipBlanks(p) != '(') return false;
  ++p;
  if (SkipBlanks(p) == '"') {
    ++p;
    ReadQuoted(p, name);
  } else {
    ReadIdent(p, name);
  }
  return !name.empty();
}

ValueRead ReadContainerValue(const char*& p, ContainerValue& v, std::string& missing) {
  for (;;) {
    const char c = SkipBlanks(p);
    // Commas are skipped wherever they stand, so the comma after the container's name needs no
    // handling by the callers, and empty items vanish: ", ,5" reads as 5.
    if (c == ',') {
      ++p;
      continue;
    }
    if (!c || c == ')') return ValueRead::kEnd;
    std::string tok;
    if (c == '%' || c == '!' || c == '$') {
      ++p;
      ReadIdent(p, tok);
      const CSymbol* var = SymFind(Vars(), tok);
      // A container is refused like an undeclared name, so containers cannot be nested by value.
      if (!var || (var->type != '%' && var->type != '!' && var->type != '$')) {
        missing = tok;
        return ValueRead::kMissingVar;
      }
      v.type = var->type;
      v.nValue = var->nValue;
      v.fValue = var->fValue;
      v.text = var->text;
      return ValueRead::kValue;
    }
    if (c == '"' || c == '\'') {
      ++p;
      ReadQuoted(p, v.text);
      v.type = '$';
      return ValueRead::kValue;
    }
    if ((c >= '0' && c <= '9') || c == '-' || c == '~') {
      ReadNumberText(p, tok);
      // The decimal point alone decides the type: 5 becomes an integer and 5.0 a real.
      if (FindDot(tok) >= 0) {
        v.type = '!';
        v.fValue = ParseReal(tok);
      } else {
        v.type = '%';
        v.nValue = ParseInteger(tok);
      }
      return ValueRead::kValue;
    }
    ReadIdent(p, tok);
    // A bare word is looked up among the named constants only, never among the script's variables,
    // which need their sigil here.
    const CSymbol* k = tok.empty() ? nullptr : SymFind(g_pConstList, tok);
    if (!k || (k->type != '%' && k->type != '!' && k->type != '$')) {
      DebugBox(SJ("名前付き定数 ") + tok + SJ(" は定義されていません。"));
      return ValueRead::kBad;
    }
    v.type = k->type;
    v.nValue = k->nValue;
    v.fValue = k->fValue;
    v.text = k->text;
    return ValueRead::kValue;
  }
}

// All elements of a container carry the same name, so only their order tells them apart. Text
// copied into a container is counted in g_nStepTextBytes here, which is why elements should not be
// appended by another route.
void AppendElement(CSymList& list, const char* element, const ContainerValue& v) {
  g_nStepTextBytes += v.text.size();
  CSymbol* e = SymAppend(element, list, v.type);
  e->nValue = v.nValue;
  e->fValue = v.fValue;
  e->text = v.text;
}

struct ContainerKind {
  const char* element;     // "que", "stack", "pool"
  const char* redeclared;  // "...変数 %s が再宣言されました。" around the name
  const char* undefined;   // "...変数 %s の初期値を示す変数 " before the variable's name
};

// Creates the container together with its first element. Without a readable value nothing is
// created, and further values on the line are ignored.
void DeclareContainer(const ContainerKind& kind) {
  const char* p = g_RootContext.m_pszCursor;
  std::string name, missing;
  if (!p || !ReadContainerName(p, name)) return ConsumeCommandLine();
  if (SymFind(Vars(), name)) {
    DebugBox(SJ(kind.redeclared) + name + SJ(" が再宣言されました。"));
    return ConsumeCommandLine();
  }
  ContainerValue v;
  const ValueRead r = ReadContainerValue(p, v, missing);
  if (r == ValueRead::kMissingVar)
    DebugBox(SJ(kind.undefined) + name + SJ(" の初期値を示す変数 ") + missing + SJ(" は未定義です。"));
  // The value is tested first, so the box about too many variables appears only when there is
  // something to add. The 1 counts the container itself, not its element.
  if (r == ValueRead::kValue && !VarsFull(1)) AppendElement(SymAppend(name, Vars(), '*')->Nested(), kind.element, v);
  ConsumeCommandLine();
}

// The container named at the cursor, or null after the box naming it.
CSymbol* FindContainer(const char*& p, const char* kind_utf8) {
  std::string name;
  if (!p || !ReadContainerName(p, name)) return nullptr;
  CSymbol* c = SymFind(Vars(), name);
  if (!c || c->type != '*') {
    DebugBox(SJ(kind_utf8) + name + SJ(" が宣言されていません。"));
    return nullptr;
  }
  return c;
}

// Reads the values into a vector first, so the element limit is tested against the whole line and
// either all of them are added or none. An unreadable value only ends the reading: for 1, %x, 3
// with x undeclared, 1 is still added and 3 is not.
void AppendToContainer(const char* kind_utf8, const char* element) {
  const char* p = g_RootContext.m_pszCursor;
  CSymbol* c = FindContainer(p, kind_utf8);
  std::vector<ContainerValue> values;
  for (ContainerValue v; c;) {
    std::string missing;
    const ValueRead r = ReadContainerValue(p, v, missing);
    if (r == ValueRead::kMissingVar) DebugBox(SJ("変数 ") + missing + SJ(" が宣言されていません。"));
    if (r != ValueRead::kValue) break;
    values.push_back(v);
  }
  if (c && c->Nested().Count() + values.size() > kMaxContainerElements) {
    ScriptBox(SJ(kind_utf8) + c->name + SJ(" の要素が多すぎます。"), SJ("スクリプトエラー"));
    values.clear();
  }
  for (const ContainerValue& v : values) AppendElement(c->Nested(), element, v);
  ConsumeCommandLine();
}

// Both container kinds are filled at the tail; only the end taken from differs. After adding 1, 2,
// 3, deque gives 1 and pop gives 3. On an empty or undeclared container "reg" keeps its earlier
// value, so the script cannot tell from "reg" alone that nothing was taken.
void TakeFromContainer(const char* kind_utf8, bool last) {
  const char* p = g_RootContext.m_pszCursor;
  CSymbol* c = FindContainer(p, kind_utf8);
  CSymbol* e = c && c->list ? (last ? c->list->Tail() : c->list->Head()) : nullptr;
  if (e) {
    CSymbol& reg = Reg();
    reg.Retype(e->type);
    reg.nValue = e->nValue;
    reg.fValue = e->fValue;
    reg.text = e->text;
    // Unlinked last, after type and values have been copied out of the element.
    c->list->Unlink(e);
  }
  ConsumeCommandLine();
}

void DeclareNamed(char sigil, const std::string& name) {
  if (sigil == '%') SymAppendInt(name, Vars(), 0);
  else if (sigil == '$') SymAppendText(name, Vars(), "");
  else SymAppendReal(name, Vars(), 0.0f);
}

// The value as 32 raw bits, not converted: the real 1.0 gives 0x3F800000, the integer -1 gives
// 0xFFFFFFFF. FloatOfWord is the way back. memcpy is used because reading a float through an
// integer pointer is undefined in C++.
uint32_t WordOf(const CSymbol& s) {
  if (s.type == '!') {
    uint32_t w;
    std::memcpy(&w, &s.fValue, 4);
    return w;
  }
  return static_cast<uint32_t>(s.nValue);
}

float FloatOfWord(uint32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

// "reg" := the value of a global with the given type; a text global keeps its own type.
void RegFromGlobal(const CSymbol& g, char type) {
  CSymbol& reg = Reg();
  if (g.type == '$' || type == '$') {
    reg.Retype(g.type);
    reg.nValue = g.nValue;
    reg.fValue = g.fValue;
    reg.text = g.text;
    return;
  }
  reg.Retype(type);
  // The bits are reinterpreted, not rounded: a global holding the real 1.0, read as '%', gives
  // 1065353216.
  if (type == '%') reg.nValue = static_cast<int32_t>(WordOf(g));
  else reg.fValue = FloatOfWord(WordOf(g));
}

void RegInt(int32_t v) {
  CSymbol& reg = Reg();
  reg.Retype('%');
  reg.nValue = v;
}

}  // namespace

// Adds the name to the same list as the variables, so a constant and a variable cannot share a
// name here. The opening parenthesis and the comma are both optional.
void CmdDef() {
  const char* p = g_RootContext.m_pszCursor;
  if (!p) return;
  if (SkipBlanks(p) == '(') ++p;
  SkipBlanks(p);
  std::string name, tok;
  ReadIdent(p, name);
  if (!name.empty() && !Vars().Empty() && SymFind(Vars(), name)) {
    DebugBox(SJ("定数 ") + name + SJ(" が再宣言されているか、同じ名前の変数が存在します。"));
    return ConsumeCommandLine();
  }
  if (name.empty() || VarsFull(1)) return ConsumeCommandLine();
  char c = SkipBlanks(p);
  if (c == ',') {
    ++p;
    c = SkipBlanks(p);
  }
  if (c == '"') {
    ++p;
    ReadQuoted(p, tok);
    SymAppendText(name, Vars(), tok);
  } else {
    ReadNumberText(p, tok);
    if (FindDot(tok) >= 0) SymAppendReal(name, Vars(), ParseReal(tok));
    else SymAppendInt(name, Vars(), ParseInteger(tok));
  }
  ConsumeCommandLine();
}

// Works in two passes, first collecting the items and then declaring them. For %a, b, $c the items
// are a, a malformed b and c, with adding at 2: a and c are declared and b gets a box. If 2 more
// would pass the limit, the line has no other effect, not even the box for b.
void CmdVar() {
  const char* p = g_RootContext.m_pszCursor;
  if (!p) return;
  std::string name;
  // The items in order, a malformed one with a sigil of 0: the line is read whole first, so
  // that one past the limit of the list declares nothing.
  std::vector<std::pair<char, std::string>> items;
  size_t adding = 0;
  for (;;) {
    const char c = SkipBlanks(p);
    if (!c) break;
    if (c == ',') {
      ++p;
      continue;
    }
    const bool sigil = c == '%' || c == '$' || c == '!';
    // Names may start with a two-byte Japanese character. The cast keeps a lead byte such as 0x83
    // from arriving as a negative number where char is signed.
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      IsSjisLeadByte(static_cast<unsigned char>(c));
    // A wrong sigil is taken as one; a bare name is named as it stands.
    if (!word) ++p;
    ReadIdent(p, name);
    if (!sigil) {
      items.emplace_back(0, name);
      // The rest of a malformed item runs to the next comma.
      while (*p && *p != ',') ++p;
      continue;
    }
    // A sigil without a name is dropped silently and does not count towards the limit.
    if (!name.empty()) items.emplace_back(c, name), ++adding;
  }
  if (!VarsFull(adding)) {
    for (const auto& [sigil, n] : items) {
      if (!sigil) {
        DebugBox(SJ("変数") + n + SJ("の宣言に不正な識別子が使用されています。"));
        continue;
      }
      if (SymFind(Vars(), n)) DebugBox(SJ("変数 ") + n + SJ(" が再宣言されました。"));
      DeclareNamed(sigil, n);
    }
  }
  ConsumeCommandLine();
}

void CmdArray() {
  const char* p = g_RootContext.m_pszCursor;
  if (p) ParseArgs(p);
  ConsumeCommandLine();
}

void CmdQue() { DeclareContainer({"que", "キュー変数 ", "キュー変数 "}); }
void CmdStack() { DeclareContainer({"stack", "スタック変数 ", "スタック変数 "}); }
void CmdPool() { DeclareContainer({"pool", "プール変数 ", "プール変数 "}); }
void CmdEnque() { AppendToContainer("キュー変数 ", "que"); }
void CmdPush() { AppendToContainer("スタック変数 ", "stack"); }
void CmdDeque() { TakeFromContainer("キュー変数 ", false); }
void CmdPop() { TakeFromContainer("スタック変数 ", true); }

void CmdGlobal() {
  const char* p = g_RootContext.m_pszCursor;
  if (!p) return;
  if (SkipBlanks(p) == '(') ++p;
  // The function takes a std::string, so it parses a copy and leaves the cursor where it was; the
  // line has to be consumed separately.
  DeclareGlobalVar(p);
  ConsumeCommandLine();
}

// Expects the text after the opening parenthesis, starting at the sigil. An integer -1 as the
// value asks for a read, anything else is a write, and both answer through "reg". On a write "reg"
// gets the value from before, or -1 if the global is new.
void DeclareGlobalVar(const std::string& text) {
  const char* p = text.c_str();
  SkipBlanks(p);
  const char type = *p;
  if (!type) return;
  ++p;
  std::string name, tok;
  ReadIdent(p, name);
  if (name.empty()) return;
  char c = SkipBlanks(p);
  // Numbers of both types travel as raw bits in word. It stays 0 for a quoted text or a text
  // variable, so the quoted text "-1" is stored and not taken for a read.
  uint32_t word = 0;
  std::string value_text;
  if (c == ')') {
    // The default value of the type.
  } else if (c == ',') {
    ++p;
    c = SkipBlanks(p);
    // After this box the command still goes on, with 0 or an empty text as the value.
    auto named_missing = [] { DebugBox(SJ("globalコマンドの引数変数が存在しません。")); };
    if (type == '!' || type == '%') {
      if (c == '%') {
        ++p;
        ReadIdent(p, tok);
        const CSymbol* v = SymFind(Vars(), tok);
        if (v && v->type == '%') word = static_cast<uint32_t>(v->nValue);
        else named_missing();
      } else {
        ReadNumberText(p, tok);
        if (type == '%') {
          word = static_cast<uint32_t>(ParseInteger(tok));
        } else {
          const float f = ParseReal(tok);
          std::memcpy(&word, &f, 4);
        }
      }
    } else if (type == '$') {
      if (c == '$') {
        ++p;
        ReadIdent(p, tok);
        const CSymbol* v = SymFind(Vars(), tok);
        if (v && v->type == '$') value_text = v->text;
        else named_missing();
      } else if (c == '"') {
        ++p;
        ReadQuoted(p, value_text);
      } else {
        // A number: -1 reads the global, any other is stored as its decimal text.
        ReadNumberText(p, tok);
        word = static_cast<uint32_t>(ParseInteger(tok));
        if (word != 0xFFFFFFFFu) value_text = std::to_string(static_cast<int32_t>(word));
      }
    } else {
      DebugBox(SJ("グローバル変数") + name + SJ("の宣言に型識別子がありません。"));
      return;
    }
  } else {
    return;
  }

  CSymbol* g = SymFind(g_pGlobalVarList, name);
  // A read changes no global and requests no save. If the global does not exist, "reg" becomes the
  // integer -1 and the global is not created.
  if (word == 0xFFFFFFFFu) {
    if (!g) RegInt(-1);
    else if (type == '%' || type == '!' || type == '$') RegFromGlobal(*g, type);
    return;
  }
  if (g) {
    // Must come before the assignment below: with n at 3, a write of 7 leaves 3 in "reg" and 7 in
    // n.
    RegFromGlobal(*g, g->type);
    if (type == '$' || g->type == '$') {
      // A text replaces the value whole; the global takes the declared type.
      g->Retype(type == '$' ? '$' : (type == '!' ? '!' : '%'));
      if (type == '$') g->text = value_text;
      else if (type == '!') g->fValue = FloatOfWord(word);
      else g->nValue = static_cast<int32_t>(word);
    } else if (g->type == '!') {
      g->fValue = FloatOfWord(word);
    } else {
      g->nValue = static_cast<int32_t>(word);
    }
  } else {
    if (type == '$') SymAppendText(name, g_pGlobalVarList, value_text);
    else if (type == '!') SymAppendReal(name, g_pGlobalVarList, FloatOfWord(word));
    else SymAppendInt(name, g_pGlobalVarList, static_cast<int32_t>(word));
    RegInt(-1);
  }
  // Only writes get here, as reads and malformed lines have returned above.
  RequestGlobalDataSave();
}

// The main object's Mode01 menu toggle, mirrored into the global variable Mode01 (and so into
// global.dat) through the `global` command's body.
void CQorBase::SyncMode01Menu() {
  std::string text = "(%Mode01, " + std::to_string(m_bMode01) + ")";
  // Drops the leading parenthesis, which CmdGlobal would have skipped: a toggle of 1 is passed as
  // "%Mode01, 1)". As with the command itself, "reg" is overwritten.
  DeclareGlobalVar(text.substr(1));
}
