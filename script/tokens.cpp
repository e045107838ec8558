/*
 * Cuts a NUL-terminated script line into tokens and turns argument lists into typed slots. The
 * readers clear their output, copy bytes up to a limit and leave the cursor on the first byte not
 * consumed, so calls can follow one another. ParseArgs picks a reader by the first character, then
 * writes the value to g_apArgValue and its type character to g_anArgType. SkipBlock works on whole
 * lines instead, matching openers and closers through ControlKeywordOf.
 */
#include "script/tokens.h"

#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "platform/cp932.h"
#include "script/command_table.h"
#include "script/script_state.h"
#include "script/text_ops.h"

bool g_bLineDropped = false;

namespace {

bool IsIdentByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// strchr also finds the terminating NUL, so without the test on c the end of a line would count as
// an operator.
bool IsOperatorChar(char c) { return c && std::strchr("!%&*+-/<=>^|~`", c) != nullptr; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

void DropRestOfLine(const char*& cursor) { cursor += std::strlen(cursor); }

}  // namespace

void ReadIdent(const char*& cursor, std::string& out) {
  out.clear();
  for (;;) {
    unsigned char c = static_cast<unsigned char>(*cursor);
    size_t w;
    if (IsIdentByte(c)) w = 1;
    else if (IsSjisLeadByte(c) && cursor[1]) w = 2;
    else break;
    // The whole character must fit: with 254 bytes held, a two-byte one is refused, not split. The
    // text so far is kept and the cursor stays on the refused character.
    if (out.size() + w > 255) {
      ScriptBox(out, SJ("トークン取得エラー"));
      break;
    }
    out.append(cursor, w);
    cursor += w;
  }
}

void ReadOperator(const char*& cursor, std::string& out) {
  out.clear();
  if (!IsOperatorChar(*cursor)) return;
  out += *cursor++;
  if (*cursor == '=') out += *cursor++;
}

void ReadQuoted(const char*& cursor, std::string& out) {
  out.clear();
  while (*cursor && *cursor != '"') {
    unsigned char c = static_cast<unsigned char>(*cursor);
    size_t w = 1;
    const char* from = cursor;
    // Tested before the backslash because a trail byte can be 0x5C, which on its own would pass
    // for an escape and swallow the next byte.
    if (IsSjisLeadByte(c) && cursor[1]) {
      w = 2;
    } else if (c == '\\') {
      if (!cursor[1]) {
        ++cursor;
        break;
      }
      from = cursor + 1;
    }
    if (out.size() + w > 255) {
      ScriptBox(out, SJ("文字列取得エラー"));
      return;
    }
    out.append(from, w);
    cursor = from + w;
  }
  if (*cursor == '"') ++cursor;
}

void ReadNumberText(const char*& cursor, std::string& out) {
  out.clear();
  auto take = [&]() -> bool {
    if (out.size() >= 31) {
      ScriptBox(out, SJ("数値取得エラー"));
      return false;
    }
    out += *cursor++;
    return true;
  };
  if (*cursor == '-' || *cursor == '~') take();
  if (cursor[0] == '0' && (cursor[1] == 'x' || cursor[1] == 'X')) {
    if (!take() || !take()) return;
  }
  // Hexadecimal digits are taken even without 0x: "12ab" is consumed whole, and ParseInteger then
  // stops at 'a' and gives 12.
  while (IsHexDigit(*cursor) || *cursor == '.')
    if (!take()) return;
}

// The positions are the operator codes, so a new entry must not move "==" from 20 or ">" from 25.
const char* const g_apszOperator[] = {"+=", "-=", "*=", "/=", "%=", "`=", "+", "-", "*", "/", "%", "`", "&=", "|=",
                                      "^=", "~=", "&",  "|",  "^",  "~",  "==", "!=", "<=", ">=", "<", ">", "=", ""};

int FindOperator(const std::string& op) { return FindKeyword(g_apszOperator, op); }

// The lookup has side effects: a word of kFill raises m_bFillPending, and one of kShow clears it
// together with m_nTransitionMark. This happens whether or not the word is in the command table.
int LookupCommand(const char*& cursor, std::string& word, int& no_repeat) {
  word.clear();
  while (IsIdentByte(static_cast<unsigned char>(*cursor)) && word.size() < 31) word += *cursor++;
  int index = FindKeyword(g_apszCommand, word);
  static const char* const kFill[] = {"chon", "choff", "bgon", "bgoff", "cgon", "cgoff", "mono", "fill", ""};
  static const char* const kShow[] = {"ef", "ud", "bout", "bin", "wout", "win", ""};
  static const char* const kNoRepeat[] = {"ef", "ud", "bout", "bin", "wout", "win", "pause", "wait", "wndon", "wndoff", ""};
  CQorBase* qb = g_App.m_pQorBase;
  if (qb && FindKeyword(kFill, word) >= 0) qb->m_bFillPending = 1;
  if (qb && FindKeyword(kShow, word) >= 0) {
    qb->m_bFillPending = 0;
    qb->m_nTransitionMark = 0;
  }
  no_repeat = FindKeyword(kNoRepeat, word) >= 0 ? 1 : 0;
  return index;
}

namespace {

void StoreText(int slot, std::string text) {
  // One byte of the block is kept for the NUL, which the size() + 1 copy brings along.
  CutOnCharBoundary(text, kArgBlockSize - 1);
  std::memcpy(g_apArgValue[slot], text.c_str(), text.size() + 1);
}

void StoreInt(int slot, int32_t v) { std::memcpy(g_apArgValue[slot], &v, 4); }
void StoreFloat(int slot, float v) { std::memcpy(g_apArgValue[slot], &v, 4); }

}  // namespace

void ParseArgs(const char*& cursor) {
  for (int i = 0; i < kArgSlots; ++i) {
    // Four zero bytes make an unused slot read as 0, 0.0 or an empty text. This comes before the
    // test for '(' so that a command without a list gets cleared slots too.
    std::memset(g_apArgValue[i], 0, 4);
    g_anArgType[i] = 0;
  }
  if (*cursor != '(') return;
  ++cursor;
  int n = 0;
  std::string tok;
  for (;;) {
    char c = SkipBlanks(cursor);
    if (!c) break;
    if (c == ')') {
      ++cursor;
      break;
    }
    // Commas are skipped like blanks and hold no slot: "(1,,2)" fills slots 0 and 1.
    if (c == ',') {
      ++cursor;
      continue;
    }
    if (n == kArgSlots) {
      ScriptBox(SJ("パラメータが多すぎます。以降のパラメータは捨てられます。"), SJ("デバッグ"));
      DropRestOfLine(cursor);
      break;
    }
    if (c == '%' || c == '!' || c == '$') {
      ++cursor;
      ReadIdent(cursor, tok);
      g_anArgType[n] = c;
      CSymbol* v = SymFind(g_RootContext.m_pVars, tok);
      // After the message the slot keeps its zeroed bytes and is still counted, so later arguments
      // stay in their places.
      if (!v) {
        ScriptBox(SJ("引数リスト中の変数") + c + tok + SJ("は宣言されていません。"), SJ("デバッグ"));
      } else if (v->type == '%') {
        StoreInt(n, v->nValue);
      } else if (v->type == '!') {
        StoreFloat(n, v->fValue);
      } else if (v->type == '$') {
        StoreText(n, v->text);
      } else {
        ScriptBox(SJ("引数リスト中の変数") + c + tok + SJ("の型が不正です。"), SJ("デバッグ"));
      }
      ++n;
    } else if (c == '"' || c == '\'') {
      ++cursor;
      ReadQuoted(cursor, tok);
      StoreText(n, tok);
      g_anArgType[n++] = '$';
    } else if ((c >= '0' && c <= '9') || c == '~' || c == '-') {
      ReadNumberText(cursor, tok);
      if (FindDot(tok) >= 0) {
        StoreFloat(n, ParseReal(tok));
        g_anArgType[n++] = '!';
      } else {
        StoreInt(n, ParseInteger(tok));
        g_anArgType[n++] = '%';
      }
    } else {
      ReadIdent(cursor, tok);
      CSymbol* k = SymFind(g_pConstList, tok);
      if (!k) {
        ScriptBox(SJ("名前付き定数 ") + tok + SJ(" は定義されていません。"), SJ("デバッグ"));
        // ReadIdent may have taken nothing, as with a stray '+', so the loop must end here or it
        // would meet the same character again.
        DropRestOfLine(cursor);
        break;
      }
      if (k->type == '%') StoreInt(n, k->nValue);
      else if (k->type == '!') StoreFloat(n, k->fValue);
      else if (k->type == '$') StoreText(n, k->text);
      else {
        ScriptBox(SJ("名前付き定数 ") + tok + SJ(" の値が不正です。"), SJ("デバッグ"));
        DropRestOfLine(cursor);
        break;
      }
      g_anArgType[n++] = k->type;
    }
  }
}

void ControlKeywordOf(const CSymbol* rec, std::string& out) {
  out.clear();
  if (!rec || rec->text.empty() || rec->text[0] != '^') return;
  const char* p = rec->text.c_str() + 1;
  ReadIdent(p, out);
}

// Start on the line after the opener. Counting begins with rec itself, so an opener there would
// raise depth and its own closer would only bring it back to 0.
void SkipBlock(CSymbol*& rec, int32_t& line, const char* kind, bool stop_at_else) {
  static const char* const kKinds[] = {"if", "sw", "wh", "for", "do", "macro", ""};
  static const char* const kClose[] = {"endi", "ends", "endw", "endf", "untl", "endm", ""};
  int k = FindKeyword(kKinds, kind);
  if (k < 0 || !rec) return;
  const char* close = kClose[k];
  // The nesting of blocks of the same kind is counted instead of recursed, so any depth is safe.
  uint64_t depth = 0;
  std::string word;
  for (;;) {
    ControlKeywordOf(rec, word);
    if (!word.empty()) {
      if (word == close) {
        // A nested "^if" makes depth 1 and its "^endi" makes it 0 again; the next "^endi" stops
        // here.
        if (depth == 0) return;
        --depth;
      } else if (word == kind) {
        ++depth;
      } else if (depth == 0 && stop_at_else && (word == "else" || word == "elif")) {
        return;
      }
    }
    // Running out of lines returns just as a match does, so only the record left in rec shows
    // which one happened.
    if (!rec->next) return;
    rec = rec->next;
    ++line;
  }
}
