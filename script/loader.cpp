/*
 * Turns a script's text into numbered logical lines and builds the line, label, local label and
 * macro lists from them. A load fetches the text, clears the lists, parses, and places the root
 * context after the wanted label; a missing script or label falls back to a tiny built-in script.
 * A probe runs the same parser with s_pProbe set, so its numbering follows the same rules, but it
 * fills a result and leaves those lists alone. Macros outlive a load, which is why the script that
 * defined each one is remembered.
 */
#include "script/loader.h"

#include <set>
#include <unordered_map>

#include "app/core/app_base.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "script/command_table.h"
#include "script/script_encoding.h"
#include "script/script_source.h"
#include "script/script_state.h"
#include "script/text_ops.h"

namespace {

constexpr const char* kBuiltInScript = "::START\r\n^ret\r\n::END\r\n";
// The engine's file buffers held this much; a larger file is read as its first part.
constexpr size_t kMaxScriptBytes = 235931648;

// The script whose text is being read, and the script that defined each macro: a script that
// defines its own macros again on a later load consumes the bodies silently.
std::string s_szLoading;
std::unordered_map<std::string, std::string> s_macroOwner;

// While a script is probed, its lines and labels are counted here instead of being loaded, its
// macros are only remembered, and the reader shows no boxes.
struct Probe {
  ScriptProbe* out;
  int32_t want_line;
  const TextVarFn* text_var;
  std::set<std::string> macros;
};
Probe* s_pProbe = nullptr;

void LoaderBox(const std::string& text, const std::string& caption) {
  if (!s_pProbe) ScriptBox(text, caption);
}

// Only the CR LF pair ends a source line; a lone CR or LF is an ordinary byte to the readers.
bool AtLineEnd(const char* p) { return p[0] == '\r' && p[1] == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c != 0x7F && c <= 0xFC; }
bool IsLead(const char* p) { return IsSjisLeadByte(static_cast<unsigned char>(p[0])) && IsTrail(static_cast<unsigned char>(p[1])); }

void DropSourceLine(const char*& p) {
  SkipToLineEnd(p);
  if (AtLineEnd(p)) p += 2;
}

bool Fits(const std::string& out, size_t n) { return out.size() + n <= kMaxLineBytes; }

bool IsCommandStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '^' ||
         c == ':' || c == '$' || c == '%' || c == '!' || c == '>';
}

// Blanks vanish everywhere, inside quotes too: ^macro ( "fade" ) arrives as ^macro("fade"), its
// name at offset 8. What exceeds kMaxLineBytes is dropped, and double-byte characters are copied
// in pairs so that the cut never splits one.
void ReadCommandLine(std::string& out, const char*& p) {
  while (*p && !AtLineEnd(p)) {
    if (IsBlank(*p)) {
      ++p;
      continue;
    }
    if (*p == '#') break;
    size_t w = IsLead(p) ? 2 : 1;
    if (!Fits(out, w)) break;
    out.append(p, w);
    p += w;
  }
  DropSourceLine(p);
}

void BadText(const std::string& shown, const char* caption_utf8, const char*& p) {
  LoaderBox(shown, SJ(caption_utf8));
  DropSourceLine(p);
}

// On a byte it cannot take, or when the buffer is full, it drops the rest of the source line but
// keeps what it has gathered, and the line still counts.
void ReadTextLine(std::string& out, const char*& p) {
  bool speaker = false;
  auto stop = [](const char* q) { return !*q || AtLineEnd(q) || IsLead(q) || *q == '\\' || *q == '@' || *q == '[' || *q == '#'; };
  for (;;) {
    const char c = *p;
    if (!c) return;
    if (AtLineEnd(p)) {
      const char* q = p + 2;
      while (IsBlank(*q)) ++q;
      // The next source line joins when its first non-blank is a double-byte character or '@', so
      // two lines of plain text become one logical line with \n between them. In mode 2 this needs
      // a speaker name first, so line numbers depend on g_nScriptMode at the time of reading. With
      // no room for the two bytes, the next source line starts a logical line of its own.
      bool join = (g_nScriptMode != 2 || speaker) && (IsLead(q) || *q == '@');
      if (join && Fits(out, 2)) {
        out += "\\n";
        p = q;
        continue;
      }
      p += 2;
      return;
    }
    if (IsBlank(c)) {
      ++p;
      continue;
    }
    if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
      if (!IsTrail(static_cast<unsigned char>(p[1]))) {
        ++p;  // a lead byte without its second byte is no character
        continue;
      }
      if (!Fits(out, 2)) return DropSourceLine(p);
      out.append(p, 2);
      p += 2;
      continue;
    }
    if (c == '#') return DropSourceLine(p);
    if (c == '[') {
      std::string label = "[";
      ++p;
      for (;;) {
        if (!*p || AtLineEnd(p)) {
          out += label;
          LoaderBox(SJ("名前表示指定が不正です。"), SJ("デバッグ"));
          if (AtLineEnd(p)) p += 2;
          return;
        }
        if (*p == ']') {
          label += ']';
          ++p;
          break;
        }
        // The pair step matters here: ゾ is 83 5D in CP932, and its second byte would otherwise
        // pass for the closing bracket.
        size_t w = IsLead(p) ? 2 : 1;
        if (!IsBlank(*p)) label.append(p, w);
        p += w;
      }
      if (!Fits(out, label.size())) return DropSourceLine(p);
      out += label;
      speaker = true;
      while (IsBlank(*p)) ++p;
      if (*p == '#') SkipToLineEnd(p);
      if (AtLineEnd(p)) {
        p += 2;  // the name stands alone: the next source line carries its text
        continue;
      }
      if (*p && !IsLead(p)) LoaderBox(SJ("名前表示指定が不正です。"), SJ("デバッグ"));
      continue;
    }
    if (c == '\\' || c == '@') {
      char e = p[1];
      char el = (e >= 'A' && e <= 'Z') ? static_cast<char>(e + 32) : e;
      if (el == 'c' || el == 's') {
        if (!Fits(out, 2)) return DropSourceLine(p);
        out.append(p, 2);
        p += 2;
        // Set by a crossed line end and cleared by the next byte, blanks included, so a name may
        // span several lines but two line ends in a row stop it. The crossed line end leaves no
        // \n: @cv01 with あ on the next line gives @cv01あ.
        bool crossed = false;
        for (;;) {
          if (el == 'c' && AtLineEnd(p) && !crossed) {
            // An inline voice name may run on to the next source line.
            p += 2;
            crossed = true;
            continue;
          }
          if (stop(p)) break;
          crossed = false;
          if (!IsBlank(*p)) {
            if (!Fits(out, 1)) return DropSourceLine(p);
            out += *p;
          }
          ++p;
        }
        continue;
      }
      if (el == 'i' || el == 'n' || el == 'p' || el == 'f' || el == 'h' || el == 't' || el == 'v' ||
          (e >= '0' && e <= '9')) {
        if (!Fits(out, 2)) return DropSourceLine(p);
        out.append(p, 2);
        p += 2;
        continue;
      }
      return BadText(out, "表示文字列が不正です", p);
    }
    return BadText(out + c, "表示文字列が不正です。", p);
  }
}

// Gathers a choice block over as many source lines as it takes, until two slashes meet with
// nothing kept between them: /はい/いいえ// ends at its last slash. Only double-byte characters are
// kept, so an option of single-byte text alone counts as empty and ends the block.
void ReadChoiceLine(std::string& out, const char*& p) {
  out += '/';
  ++p;
  for (;;) {
    const char c = *p;
    if (!c) return;
    if (AtLineEnd(p)) {
      p += 2;
      continue;
    }
    if (c == '#') {
      SkipToLineEnd(p);
      continue;
    }
    if (IsLead(p)) {
      if (!Fits(out, 2)) return DropSourceLine(p);
      out.append(p, 2);
      p += 2;
      continue;
    }
    if (c == '/') {
      if (!Fits(out, 1)) return DropSourceLine(p);
      bool end = out.back() == '/';
      out += '/';
      ++p;
      if (end) return DropSourceLine(p);
      continue;
    }
    ++p;  // blanks and other single bytes leave no gap
  }
}

// One logical line; false when the text ended before a line began.
bool ReadLogicalLine(std::string& out, const char*& p) {
  ++g_nStepLinesLoaded;
  out.clear();
  for (;;) {
    while (IsBlank(*p)) ++p;
    const char c = *p;
    if (!c) return false;
    // An empty source line becomes an empty logical line and takes a number; a comment line takes
    // none.
    if (AtLineEnd(p)) {
      p += 2;
      return true;
    }
    if (c == '#') {
      DropSourceLine(p);
      continue;
    }
    if (IsCommandStart(c)) ReadCommandLine(out, p);
    else if (IsSjisLeadByte(static_cast<unsigned char>(c)) || c == '[' || c == '\\' || c == '@') ReadTextLine(out, p);
    else if (c == '/') ReadChoiceLine(out, p);
    else DropSourceLine(p);
    return true;
  }
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

void ParseScriptText(const std::string& text) {
  const char* p = text.c_str();
  std::string line;
  int32_t n = 0;
  while (ReadLogicalLine(line, p)) {
    if (StartsWith(line, "^macro")) {
      std::string name;
      for (size_t i = 8; i < line.size() && line[i] != '"' && line[i] != ')'; ++i) name += line[i];
      // A consumed macro takes no line numbers. When DefineMacro refuses the name, the cursor
      // stays after the ^macro line and the body is read on as numbered script lines.
      DefineMacro(name, p);
      continue;
    }
    ++n;
    if (s_pProbe) {
      ScriptProbe& out = *s_pProbe->out;
      out.lines = n;
      if (n == s_pProbe->want_line) out.line_text = line;
      if (StartsWith(line, "::")) out.labels.emplace(line.substr(2), n);
    } else {
      SymAppendText(std::to_string(n), g_pLineList, line);
      if (StartsWith(line, "::")) SymAppendInt(std::string_view(line).substr(2), g_pLabelList, n);
    }
    if (line == "::END") break;
  }
}

void PositionAfterLabel(int32_t label_line);

// g_pMacroList is left out: macros stay defined when another script is loaded.
void ClearScriptLists() {
  g_pLineList.Clear();
  g_pLabelList.Clear();
  g_pLocalLabelList.Clear();
}

}  // namespace

std::string& ReadScriptLine(std::string& out, const char*& cursor) {
  ReadLogicalLine(out, cursor);
  return out;
}

void DefineMacro(const std::string& given, const char*& cursor) {
  std::string name = given;
  if (!name.empty() && name[0] == '$') {
    const std::string var = name.substr(1);
    const std::string* text = nullptr;
    if (s_pProbe) {
      text = (*s_pProbe->text_var)(var);
    } else if (CSymbol* v = SymFind(g_RootContext.m_pVars, var); v && v->type == '$') {
      text = &v->text;
    }
    if (!text) {
      LoaderBox(SJ("マクロ名を示す変数 ") + name + SJ(" は宣言されていません。"), SJ("マクロ名設定エラー"));
      return;
    }
    name = *text;
  }
  if (FindKeyword(g_apszCommand, name) >= 0) {
    LoaderBox(SJ("マクロ名にキーワード ") + name + SJ(" は使用できません。"), SJ("マクロ名設定エラー"));
    return;
  }
  std::string line;
  // A probe checks its own set as well as the loaded macros, since it never adds to g_pMacroList.
  const bool again = s_pProbe && s_pProbe->macros.count(name);
  if (again || SymFind(g_pMacroList, name)) {
    auto owner = s_macroOwner.find(name);
    // Only the script that defined a macro may define it again; the new body is skipped and the
    // first one stays in force.
    if (!again && (owner == s_macroOwner.end() || !EqualsNoCase(owner->second, s_szLoading))) {
      LoaderBox(SJ("マクロ名 ") + name + SJ(" は既に使用されています。"), SJ("マクロ名設定エラー"));
      return;
    }
    while (ReadLogicalLine(line, cursor))
      if (StartsWith(line, "^endm")) break;
    return;
  }
  if (s_pProbe) {
    // A macro the script defines itself: its body is no script line, and a second definition
    // in the same text is consumed as a reload's is.
    s_pProbe->macros.insert(name);
    while (ReadLogicalLine(line, cursor))
      if (StartsWith(line, "^endm")) break;
    return;
  }
  CSymbol* rec = SymAppend(name, g_pMacroList, '*');
  rec->list = std::make_unique<CSymList>(CSymList::kByPosition);
  s_macroOwner[name] = s_szLoading;
  int32_t n = 0;
  while (ReadLogicalLine(line, cursor)) {
    SymAppendText(std::to_string(++n), *rec->list, line);
    if (StartsWith(line, "^endm")) break;
  }
}

// Has to go together with the macro list: without an owner, a macro still in the list is refused
// when its own script loads again.
void ForgetMacroOwners() { s_macroOwner.clear(); }

void CollectLocalLabels(int first_line) {
  g_pLocalLabelList.Clear();
  int32_t n = first_line;
  for (CSymbol* r = g_pLineList.At(n); r && n <= kMaxLocalLabelLine; r = r->next, ++n) {
    // Tested before the single colon, which a block label also starts with.
    if (StartsWith(r->text, "::")) break;
    if (!r->text.empty() && r->text[0] == ':') SymAppendInt(std::string_view(r->text).substr(1), g_pLocalLabelList, n);
  }
}

bool ReadScriptText(const std::string& name, std::string& text) {
  text.clear();
  if (name.empty() || !plat::is_safe_relative_name(name)) return false;
  std::string dir = g_szProgramDir.empty() ? plat::program_dir() : g_szProgramDir;
  // A loose file under txt wins over the packed script, and that over the archive.
  if (auto data = plat::read_file(dir + "\\txt\\" + name + ".TXT")) {
    size_t n = std::min(data->size(), kMaxScriptBytes);
    text.assign(reinterpret_cast<const char*>(data->data()), n);
    return true;
  }
  if (ReadPackedScript(name, text)) return true;
  return ReadArchiveScript(name, text);
}

bool ProbeScript(const std::string& name, int32_t line, const TextVarFn& text_var, ScriptProbe& out) {
  out = ScriptProbe{};
  std::string text;
  if (!ReadScriptText(name, text)) return false;
  Probe probe{&out, line, &text_var, {}};
  // DefineMacro compares macro owners with s_szLoading, so it must name the probed script during
  // the parse and the loaded one again afterwards.
  const std::string loading = s_szLoading;
  s_szLoading = name;
  s_pProbe = &probe;
  ParseScriptText(text);
  s_pProbe = nullptr;
  s_szLoading = loading;
  return true;
}

int LoadScript(const std::string& name, const char* label) {
  std::string text;
  if (!ReadScriptText(name, text)) {
    ScriptBox(SJ("「 ") + name + SJ(" 」スクリプトファイルは存在しません。"), SJ("エラー"));
    text = kBuiltInScript;
  } else if (std::string why = ScriptTextProblems(name, text); !why.empty()) {
    // The text is read all the same; the box says why what follows may go wrong.
    ScriptBox(why, SJ("エラー"));
  }
  s_szLoading = name;
  ClearScriptLists();
  ParseScriptText(text);
  const std::string want = label ? label : "START";
  CSymbol* lab = SymFind(g_pLabelList, want);
  // A missing script asked for at label CH2 gets here as well: the built-in text has no such
  // label, so a second box follows the first.
  if (!lab) return ReplaceWithBuiltInScript(name, want);
  PositionAfterLabel(lab->nValue);
  return 1;
}

int ReplaceWithBuiltInScript(const std::string& name, const std::string& label) {
  ScriptBox(SJ("「 ") + label + SJ(" 」ラベルは存在しません。\n「 ") + name + SJ(" 」ファイルを無効化します。"), SJ("エラー"));
  s_szLoading = name;
  ClearScriptLists();
  ParseScriptText(kBuiltInScript);
  // No null test is needed, as the built-in text defines START.
  PositionAfterLabel(SymFind(g_pLabelList, "START")->nValue);
  return 1;
}

namespace {
void PositionAfterLabel(int32_t label_line) {
  const int32_t at = label_line + 1;
  g_RootContext.m_pLines = &g_pLineList;
  g_RootContext.m_nLine = at;
  g_RootContext.m_pLine = g_pLineList.At(at);
  g_RootContext.m_bEnded = false;
  g_RootContext.m_pReadMark = nullptr;
  // The text pointers are taken after the buffer is cleared; code that changes g_pszLineBuf later
  // must set both again, or they may dangle.
  g_pszLineBuf.clear();
  g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
  CollectLocalLabels(at);
}
}  // namespace

void StartScript(const std::string& name) {
  // LoadScript does not record the names, so the requested one is kept here even when the built-in
  // script took its place.
  LoadScript(name, "START");
  g_RootContext.m_szFile = name;
  g_szLabel = "START";
  g_szLocalLabel.clear();
}
