/*
 * Evaluates integer expressions and the single comparisons used as conditions, straight from the
 * script text. EvalExpr calls EvalTerm, which calls EvalFactor, and a parenthesis leads back to
 * EvalExpr; each moves the same cursor past what it has read. EvalCondition does not use that
 * chain: it reads one operand, an operator and one more operand. Missing variables show a box and
 * count as 0 or an empty text, so evaluation goes on. Too deep a nesting sets g_bLineDropped,
 * which callers must test before using the result.
 */
#include <cmath>
#include <cstring>

#include "platform/cp932.h"
#include "script/script_state.h"
#include "script/text_ops.h"
#include "script/tokens.h"

namespace {

// Open parentheses at this moment. Each increment has its decrement before the dropped-line test,
// so the count is back at 0 after a dropped line too.
int s_nDepth = 0;

// A variable named in an expression or a condition; a box when it is missing or of another type.
const CSymbol* VarForRead(char sigil, const std::string& name) {
  const CSymbol* v = SymFind(g_RootContext.m_pVars, name);
  if (!v) {
    ScriptBox(SJ("変数") + sigil + name + SJ("は宣言されていません。"), SJ("デバッグ"));
    return nullptr;
  }
  if (v->type != sigil) {
    ScriptBox(SJ("変数") + sigil + name + SJ("の型が不正です。"), SJ("デバッグ"));
    return nullptr;
  }
  return v;
}

void ZeroDivideBox() {
  ScriptBox(SJ("式の記述に誤りがあります。正しい値は返りません。"), SJ("ゼロ除算エラー"));
}

// The operator at the cursor, without moving it.
int PeekOperator(const char* cursor, const char*& after) {
  std::string op;
  after = cursor;
  ReadOperator(after, op);
  return op.empty() ? -1 : FindOperator(op);
}

int32_t EvalFactor(const char*& cursor);

// Operators 8 to 11 share one level and run from left to right: 2 times 3 to the power 2 gives 36.
// Another operator is only peeked at, so the cursor still stands on it for EvalExpr.
int32_t EvalTerm(const char*& cursor) {
  int32_t acc = EvalFactor(cursor);
  for (;;) {
    SkipBlanks(cursor);
    const char* after;
    int op = PeekOperator(cursor, after);
    if (op < 8 || op > 11) return acc;
    cursor = after;
    int32_t f = EvalFactor(cursor);
    switch (op) {
      case 8:
        // The unsigned product wraps modulo 2^32, where a signed overflow would be undefined:
        // 65536 * 65536 gives 0.
        acc = static_cast<int32_t>(static_cast<uint32_t>(acc) * static_cast<uint32_t>(f));
        break;
      case 9:
        // Dividing by zero shows the box and goes on with 1, the remainder below with 0. INT32_MIN
        // / -1 does not fit in 32 bits and is undefined in C++, so it is answered without
        // dividing.
        if (f == 0) ZeroDivideBox(), acc = 1;
        else if (acc == INT32_MIN && f == -1) acc = INT32_MIN;
        else acc /= f;
        break;
      case 10:
        if (f == 0) ZeroDivideBox(), acc = 0;
        else if (acc == INT32_MIN && f == -1) acc = 0;
        else acc %= f;
        break;
      case 11:
        // Computed in double and cut toward zero: 2 to the power -1 is 0.5 and gives 0.
        acc = SaturateToInt32(std::trunc(std::pow(static_cast<double>(acc), static_cast<double>(f))));
        break;
    }
  }
}

int32_t EvalFactor(const char*& cursor) {
  char c = SkipBlanks(cursor);
  int32_t v = 0;
  std::string tok;
  if (c == '(') {
    // Each parenthesis costs three nested calls, so the limit bounds the stack a script line can
    // use. Moving the cursor to the end leaves no operator for the outer levels, and they unwind.
    if (s_nDepth >= kMaxExprDepth) {
      ScriptBox(SJ("式の入れ子が深すぎます。この行は実行されません。"), SJ("スクリプトエラー"));
      g_bLineDropped = true;
      cursor += std::strlen(cursor);
      return 0;
    }
    ++cursor;
    ++s_nDepth;
    v = EvalExpr(cursor);
    --s_nDepth;
    if (g_bLineDropped) return 0;
    SkipBlanks(cursor);
    if (*cursor != ')') ScriptBox(SJ("閉じカッコが見つかりません。"), SJ("文法エラー"));
    if (*cursor) ++cursor;
  } else if (c == '%' || c == '!') {
    ++cursor;
    ReadIdent(cursor, tok);
    // A real variable is cut toward zero: -2.7 gives -2.
    if (const CSymbol* var = VarForRead(c, tok)) v = c == '%' ? var->nValue : SaturateToInt32(std::trunc(static_cast<double>(var->fValue)));
  } else if (c == '-' || c == '~' || (c >= '0' && c <= '9')) {
    ReadNumberText(cursor, tok);
    // Where no branch matches, v stays 0 and the cursor does not move, so "5+" gives 5.
    v = ParseInteger(tok);
  }
  SkipBlanks(cursor);
  return v;
}

// real tells which of i and f holds the value.
struct Operand {
  bool real = false;
  int32_t i = 0;
  float f = 0.0f;
};

// A dot in the number text makes the operand real: "3" is an integer, "3.0" a real.
Operand ReadNumberOperand(const char*& cursor) {
  Operand o;
  std::string tok;
  char c = SkipBlanks(cursor);
  if (c == '%' || c == '!') {
    ++cursor;
    ReadIdent(cursor, tok);
    o.real = c == '!';
    if (const CSymbol* v = VarForRead(c, tok)) {
      o.i = v->nValue;
      o.f = v->fValue;
    }
  } else {
    ReadNumberText(cursor, tok);
    if (FindDot(tok) >= 0) {
      o.real = true;
      o.f = ParseReal(tok);
    } else {
      o.i = ParseInteger(tok);
    }
  }
  return o;
}

std::string ReadTextOperand(const char*& cursor) {
  std::string tok;
  char c = SkipBlanks(cursor);
  if (c == '$') {
    ++cursor;
    ReadIdent(cursor, tok);
    const CSymbol* v = VarForRead('$', tok);
    return v ? v->text : std::string();
  }
  // Any other first byte is taken as the opening quote.
  if (c) ++cursor;
  ReadQuoted(cursor, tok);
  return tok;
}

// A text comparison passes the result of compare and 0, so one table of operators serves texts and
// numbers.
template <class T>
int32_t Relate(int op, T a, T b) {
  switch (op) {
    case 20: return a == b;
    case 21: return a != b;
    case 22: return a <= b;
    case 23: return a >= b;
    case 24: return a < b;
    case 25: return a > b;
  }
  return 0;
}

}  // namespace

// Sums and the bit operators share one level and run from left to right: 2+3&1 is 5&1 and gives 1.
// The work is done unsigned, so an overflow wraps.
int32_t EvalExpr(const char*& cursor) {
  int32_t acc = EvalTerm(cursor);
  for (;;) {
    SkipBlanks(cursor);
    const char* after;
    int op = PeekOperator(cursor, after);
    if (op != 6 && op != 7 && (op < 16 || op > 18)) return acc;
    cursor = after;
    uint32_t a = static_cast<uint32_t>(acc), b = static_cast<uint32_t>(EvalTerm(cursor));
    switch (op) {
      case 6: a += b; break;
      case 7: a -= b; break;
      case 16: a &= b; break;
      case 17: a |= b; break;
      case 18: a ^= b; break;
    }
    acc = static_cast<int32_t>(a);
  }
}

// The first byte decides between text and number. Each side is one value, so in "%a+1==3" the '+'
// is taken for the comparison operator and ends in the box with 0.
int32_t EvalCondition(const char*& cursor) {
  char c = SkipBlanks(cursor);
  std::string op;
  if (c == '$' || c == '"') {
    std::string left = ReadTextOperand(cursor);
    SkipBlanks(cursor);
    ReadOperator(cursor, op);
    int k = op.empty() ? -1 : FindOperator(op);
    SkipBlanks(cursor);
    std::string right = ReadTextOperand(cursor);
    // Texts know only operators 20, 21, 24 and 25. Order goes byte by byte: "abc" is less than
    // "abd" because compare is negative.
    if (k != 20 && k != 21 && k != 24 && k != 25) {
      ScriptBox(SJ("文字列の関係演算に使えない演算子が使用されています。"), SJ("デバッグ"));
      return 0;
    }
    return Relate(k, left.compare(right), 0);
  }
  Operand a = ReadNumberOperand(cursor);
  SkipBlanks(cursor);
  ReadOperator(cursor, op);
  int k = op.empty() ? -1 : FindOperator(op);
  SkipBlanks(cursor);
  Operand b = ReadNumberOperand(cursor);
  if (k < 20 || k > 25) {
    ScriptBox(SJ("数値の関係演算に使えない演算子が使用されています。"), SJ("デバッグ"));
    return 0;
  }
  // Two integers are compared exactly. Beside a real an integer becomes a float, which rounds
  // above 2^24: 16777217 becomes 16777216.
  if (!a.real && !b.real) return Relate(k, a.i, b.i);
  float fa = a.real ? a.f : static_cast<float>(a.i);
  float fb = b.real ? b.f : static_cast<float>(b.i);
  return Relate(k, fa, fb);
}
