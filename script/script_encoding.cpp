#include "script/script_encoding.h"

#include <cstdint>

#include "platform/cp932.h"

namespace {

// The offset of the first byte that cannot start a character of code page 932, or npos.
size_t FirstNonSjisByte(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = uint8_t(s[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    // A lead byte that ends the file is a cut character, not another encoding.
    if (lead && i + 1 == s.size()) break;
    const uint8_t t = i + 1 < s.size() ? uint8_t(s[i + 1]) : 0;
    if (lead && ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) {
      ++i;
      continue;
    }
    return i;
  }
  return std::string::npos;
}

// Valid UTF-8 holding at least one character beyond ASCII. Shift-JIS Japanese is never that: its
// kana and punctuation lead bytes (0x81 to 0x9F) cannot start a UTF-8 sequence.
bool LooksLikeUtf8(const std::string& s) {
  bool wide = false;
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
    wide = true;
    i += n;
  }
  return wide;
}

}  // namespace

std::string ScriptTextProblems(const std::string& name, const std::string& text) {
  std::string out;
  auto add = [&](const std::string& line_sjis) { out += (out.empty() ? "" : "\n") + line_sjis; };
  if (LooksLikeUtf8(text)) {
    add(SJ("「 ") + name + SJ(" 」スクリプトファイルは UTF-8 で書かれています。Shift-JIS (CP932) で保存してください。"));
  } else if (size_t at = FirstNonSjisByte(text); at != std::string::npos) {
    add(SJ("「 ") + name + SJ(" 」スクリプトファイルの ") + std::to_string(at + 1) +
        SJ(" バイト目は Shift-JIS (CP932) の文字ではありません。"));
  }
  if (!text.empty() && text.find("\r\n") == std::string::npos)
    add(SJ("「 ") + name + SJ(" 」スクリプトファイルの行末に CR LF がありません。行は CR LF で区切ってください。"));
  return out;
}
