/*
 * Builds scripts and input events from one seeded random stream, so in the same build the same
 * seed and the same order of calls give the same bytes. Lines are put together from the bottom up:
 * numbers, variables and texts make values and expressions, these fill conditions and command
 * arguments, and Line picks one form for RandomScript. Mutate damages a finished script and draws
 * its new lines from the same place. Texts are UTF-8 in the tables and are converted when placed,
 * so a script is CP932 with bare newlines until ToGameText gives it CR LF.
 */
#include "fuzz/script/script_gen.h"

#include "platform/cp932.h"

namespace qor_fuzz {
namespace {

// The words of the command table, the inert ones too.
const std::vector<const char*> kCommands = {
    "nop", "debug", "def", "var", "array", "que", "stack", "pool", "enque", "deque", "push", "pop", "pick",
    "global", "title", "memo", "mode", "exit", "pause", "wait", "backtitle", "float", "fnt", "saveenable",
    "savedisable", "loadenable", "loaddisable", "skipenable", "skipdisable", "max", "min", "num", "str", "rand",
    "clrbacklog", "wbl", "wnd", "btn", "spr", "ch", "bg", "gg", "cv", "bgmon", "bgmoff", "envon", "envoff",
    "seon", "seoff", "cvon", "cvoff", "avi", "movie", "cls", "fill", "mono", "ef", "efex", "bout", "bin",
    "wout", "win", "ud", "readal", "wndon", "wndoff", "chon", "choff", "bgon", "bgoff", "cgon", "cgoff",
    "anmnum", "btnset", "btnreset", "btnon", "btnoff", "btnenable", "btndisable", "rbtn", "ggon", "ggoff",
    "raster", "bmp", "fall", "filter", "dummy", "m0", "m1"};

// Several of these hold characters such as 表, ソ, 十 and 能, whose second CP932 byte is 0x5C, the
// backslash. A reader that goes byte by byte instead of by character would take it for an escape.
const std::vector<const char*> kTexts = {"あいう", "表示", "ソラ", "十能", "名前", "ＱＯＲ", "abc", "",
                                         "bg01", "chr01", "rule01", "ev01", "btn01", "TITLE", "SUB"};

// Names for quoted arguments, among them paths with a backslash and a step to the parent folder.
const std::vector<const char*> kNames = {"bg01", "chr01", "chr02a", "rule01", "ev01", "btn01", "anim01", "nothing",
                                         "..\\x", "sub\\a", "表示", "LEFT", "RIGHT", "CENTER"};

}  // namespace

// Turns each newline into CR LF, so "a\nb" becomes "a\r\nb". A CR already there is kept, so the
// input must have bare newlines. The reserve guesses one line end per 16 bytes; longer results
// just grow.
std::string ToGameText(const std::string& script) {
  std::string out;
  out.reserve(script.size() + script.size() / 16);
  for (char c : script) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

// Three draws in eight give a single digit, so that small valid values are common. The others
// reach for edges: case 1 covers the whole unsigned 32-bit range, beyond what a signed int holds,
// and case 2 gives hex from 0x0FF to 0xFFF.
std::string ScriptGen::Number() {
  switch (Below(8)) {
    case 0: return "-" + std::to_string(Below(100));
    case 1: return std::to_string(m_rng() % 4294967296ull);
    case 2: return "0x" + std::string(1, "0123456789ABCDEF"[Below(16)]) + "FF";
    case 3: return std::to_string(Below(2000));
    case 4: return "-1";
    default: return std::to_string(Below(10));
  }
}

std::string ScriptGen::Text() { return plat::utf8_to_sjis(Pick(kTexts)); }

// The variables, K0 to K2 and !r0 are the same names that the def and var lines of Command use, so
// a use often meets its declaration and sometimes comes without one.
std::string ScriptGen::Value() {
  switch (Below(7)) {
    case 0: return IntVar();
    case 1: return TextVar();
    case 2: return "\"" + Text() + "\"";
    case 3: return "\"" + plat::utf8_to_sjis(Pick(kNames)) + "\"";
    case 4: return "K" + std::to_string(Below(3));
    case 5: return "!r0";
    default: return Number();
  }
}

// depth bounds the recursion, and one call in three stops early with a leaf. From depth 3 the
// operators join at most eight operands. The rare deep nesting opens 300 to 499 brackets but
// closes 300, so it is mostly unbalanced as well.
std::string ScriptGen::Expr(int depth) {
  if (depth <= 0 || OneIn(3)) return OneIn(2) ? Number() : (OneIn(4) ? "K" + std::to_string(Below(3)) : IntVar());
  // Now and then a nesting far deeper than any game's, for the evaluator's bound.
  if (OneIn(200)) return std::string(300 + Below(200), '(') + "1" + std::string(300, ')');
  static const std::vector<const char*> ops = {"+", "-", "*", "/", "%", "**", "&", "|", "^", "<<", ">>", "~"};
  const std::string a = Expr(depth - 1), b = Expr(depth - 1);
  if (OneIn(5)) return "(" + a + Pick(ops) + b + ")";
  return a + Pick(ops) + b;
}

// One condition in four compares texts. In the others && and || may stand where a comparison is
// expected, and a second clause is joined without brackets, which leaves the grouping to
// precedence.
std::string ScriptGen::Condition() {
  static const std::vector<const char*> cmp = {"==", "!=", "<", ">", "<=", ">=", "&&", "||"};
  if (OneIn(4)) return TextVar() + Pick({"==", "!="}) + "\"" + Text() + "\"";
  std::string c = Expr(2) + Pick(cmp) + Expr(2);
  if (OneIn(4)) c += Pick({"&&", "||"}) + Expr(1) + Pick(cmp) + Expr(1);
  return c;
}

std::string ScriptGen::Args(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ",";
    s += OneIn(3) ? Expr(1) : Value();
  }
  return s;
}

// Commands with a form of their own come first and get arguments that suit them. The rest get none
// to eight arguments of mixed kinds, or one time in six no brackets at all.
std::string ScriptGen::Command() {
  const std::string name = Pick(kCommands);
  if (name == "var") return "var " + IntVar() + "," + TextVar() + (OneIn(2) ? ",!r0" : "");
  if (name == "def") return "def(K" + std::to_string(Below(3)) + "," + (OneIn(2) ? Number() : "\"" + Text() + "\"") + ")";
  // All container kinds share the names c0 and c1, so one name can be set up as one kind and used
  // as another.
  if (name == "que" || name == "stack" || name == "pool" || name == "enque" || name == "push")
    return name + "(c" + std::to_string(Below(2)) + "," + Args(1 + Below(6)) + ")";
  if (name == "deque" || name == "pop") return name + "(c" + std::to_string(Below(2)) + ")";
  if (name == "global") return "global(" + Pick({"%g0", "%g1", "$g2", "!g3"}) + "," + (OneIn(3) ? "-1" : Value()) + ")";
  if (name == "wait") return "wait(" + std::to_string(Below(300)) + ")";
  // Nineteen times in twenty these two are replaced by nop, which keeps them rare in a script.
  if (name == "exit" || name == "backtitle") return OneIn(20) ? name : "nop";
  if (name == "float") return "float(" + std::to_string(1 + Below(12)) + "," + Value() + ")";
  if (name == "debug") return "debug(" + Value() + ")";
  if (OneIn(6)) return name;
  return name + "(" + Args(Below(9)) + ")";
}

std::string ScriptGen::TextLine() {
  static const std::vector<const char*> esc = {"\\n", "\\p", "\\f", "\\i", "\\s", "\\c", "@n", "\\0", "\\9", "\\h", "\\x"};
  std::string s = OneIn(3) ? "[" + Text() + "]" : "";
  for (uint32_t i = 1 + Below(4); i; --i) {
    // ソ and 十 end in the byte 0x5C, so the backslash of an escape added next comes right after
    // another one.
    s += plat::utf8_to_sjis(Pick({"こんにちは", "今日は", "表示する", "　", "ソ", "十"}));
    if (OneIn(2)) {
      s += Pick(esc);
      if (OneIn(2)) s += OneIn(2) ? "s0" : "v01";
    }
  }
  return s;
}

// Cases 0 to 26 are fixed forms and the remaining five of 32 give a command. With four label
// numbers, jumps often find a target. Block openings and endings are drawn apart, so unbalanced
// blocks are common.
std::string ScriptGen::Line() {
  const std::string l = std::to_string(Below(4));
  switch (Below(32)) {
    case 0: return ":l" + l;
    case 1: return "::L" + l;
    case 2: return "^jp(l" + l + ")";
    case 3: return "^jsb(l" + l + ")";
    // With l as 2, ".L" gives "^gsb(.L2)", which matches the "::L2" of case 1, while "." gives
    // "^gsb(.2)", which no label form here produces.
    case 4: return "^gsb(" + Pick({".L", "SUB.L", "START.L", "."}) + l + ")";
    case 5: return Pick({"^go(.L", "^go(SUB.L", "^gsb(SUB"}) + l + ")";
    case 6: return "^ret";
    case 7: return "^if(" + Condition() + ")";
    case 8: return OneIn(2) ? "^elif(" + Condition() + ")" : "^else";
    case 9: return "^endi";
    case 10: return "^sw(" + (OneIn(2) ? IntVar() : TextVar()) + ")";
    case 11: return OneIn(2) ? "^case(" + Number() + ")" : "^case(\"" + Text() + "\")";
    case 12: return Pick({"^df", "^ends"});
    case 13: return "^wh(" + Condition() + ")";
    case 14: return Pick({"^cont", "^brk", "^endw", "^endw"});
    case 15: return "^macro(m" + std::to_string(Below(2)) + ")";
    case 16: return "^endm";
    case 17: case 18: return IntVar() + Pick({"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "~="}) + Expr(3);
    case 19: return TextVar() + Pick({"=", "+="}) + Value() + (OneIn(2) ? "+" + Value() : "");
    case 20: return TextVar() + "=" + TextVar() + "+" + TextVar();
    case 21: return TextLine();
    case 22: return "/" + Text() + "/" + Text() + (OneIn(3) ? "/" + Text() : "") + "//";
    case 23: return ">" + Pick({"0", "1", "-1", "%v0", "K0"});
    case 24: return "";
    case 25: return "%dbg=" + std::to_string(Below(2));
    case 26: {
      std::string junk;
      // Up to eleven bytes from 1 to 255. Zero is left out, but a newline can turn up and split
      // the line.
      for (uint32_t i = Below(12); i; --i) junk += static_cast<char>(1 + Below(255));
      return junk;
    }
    default: return Command();
  }
}

std::string ScriptGen::RandomScript(size_t lines) {
  std::string s = "::START\n\n";
  // Declarations are left out half the time, so scripts also use variables that were never
  // declared.
  if (OneIn(2)) s += "var %v0,%v1,%v2,%v3,$s0,$s1,$s2,!r0\n";
  if (OneIn(3)) s += "wnd(0,0,0,1280,720)\n";
  for (size_t i = 0; i < lines; ++i) s += Line() + "\n";
  if (!OneIn(5)) s += "::END\n";
  return s;
}

// Splits the script into lines, makes one to eight edits, each on the result of the one before,
// and joins them again. The loop runs to a == size so that a final newline leaves an empty last
// line: "a\n" becomes "a" and "", and joins back to "a\n".
std::string ScriptGen::Mutate(const std::string& script) {
  std::vector<std::string> lines;
  for (size_t a = 0; a <= script.size();) {
    size_t b = script.find('\n', a);
    if (b == std::string::npos) b = script.size();
    lines.push_back(script.substr(a, b - a));
    a = b + 1;
  }
  for (uint32_t n = 1 + Below(8); n; --n) {
    // Earlier edits may have erased every line, and the index below needs at least one.
    if (lines.empty()) lines.push_back(Line());
    const size_t i = Below(static_cast<uint32_t>(lines.size()));
    switch (Below(8)) {
      case 0: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i)); break;
      case 1: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]); break;
      case 2: std::swap(lines[i], lines[Below(static_cast<uint32_t>(lines.size()))]); break;
      case 3: lines[i] = Line(); break;
      case 4: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), Line()); break;
      // The new length runs from 0 to the present size, so a line is only cut, at times in the
      // middle of a two-byte character.
      case 5: lines[i].resize(Below(static_cast<uint32_t>(lines[i].size() + 1))); break;
      case 6:
        if (!lines[i].empty()) lines[i][Below(static_cast<uint32_t>(lines[i].size()))] = static_cast<char>(Below(256));
        break;
      default: lines[i].insert(Below(static_cast<uint32_t>(lines[i].size() + 1)), 1, Pick({"(", ")", ",", "\"", "\\", "$", "%", "#", "^", ":"})[0]);
    }
  }
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
  return out;
}

// The first event falls within 200 ms and each next one 20 to 419 ms later. Releases are written
// along with their press, so the lines are not strictly in order of time: a key pressed at 100 is
// released at 130, though the next event may be at 120. A release can also fall after ms.
std::string ScriptGen::InputEvents(uint32_t ms) {
  std::string s;
  for (uint32_t t = Below(200); t < ms; t += 20 + Below(400)) {
    const std::string at = std::to_string(t) + " ";
    switch (Below(9)) {
      case 0: case 1: s += at + "button left down\n" + std::to_string(t + 30) + " button left up\n"; break;
      case 2: s += at + "key down RETURN\n" + std::to_string(t + 30) + " key up RETURN\n"; break;
      case 3: s += at + "mouse " + std::to_string(Below(1280)) + " " + std::to_string(Below(720)) + "\n"; break;
      case 4: s += at + "answer " + Pick({"ok", "cancel", "yes", "no"}) + "\n"; break;
      // The released key is drawn apart from the pressed one, so a key may stay down and another
      // be released without a press.
      case 5: s += at + "key down " + Pick({"LCTRL", "ESCAPE", "SPACE", "UP", "DOWN", "PAGEUP", "F1"}) + "\n" +
                   std::to_string(t + 50) + " key up " + Pick({"LCTRL", "ESCAPE", "SPACE", "UP", "DOWN"}) + "\n"; break;
      case 6: s += at + "wheel " + Pick({"1", "-1", "3"}) + "\n"; break;
      case 7: s += at + "button right down\n" + std::to_string(t + 30) + " button right up\n"; break;
      default: s += at + (OneIn(4) ? "menu " + Pick({"111", "112", "113", "33001"}) : std::string("answer yes")) + "\n"; break;
    }
  }
  return s;
}

}  // namespace qor_fuzz
