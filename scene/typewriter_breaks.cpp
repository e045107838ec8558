// Japanese line breaking: which characters may hang past the margin and which may not end a
// line. The typewriter, the instant print and the backlog's measurement all break lines here.
#include <cstddef>

#include "scene/typewriter.h"

namespace {

constexpr uint32_t kSmallKana[] = {
    // ぁぃぅぇぉっゃゅょゎ
    0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3, 0x82E5, 0x82EC,
    // ァィゥェォッャュョヮヵヶ
    0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362, 0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396,
};

bool IsNewLineEscape(const char* p, size_t avail) { return avail >= 2 && p[0] == '\\' && (p[1] == 'n' || p[1] == 'N'); }

}  // namespace

bool IsHangingPunct(uint32_t code) {
  if (code >= 0x8140 && code <= 0x814F) return true;
  // From 0x8165 on, opening brackets have odd codes and closing ones even: 0x8176 may hang, 0x8175
  // may not.
  return code >= 0x8150 && code <= 0x817A && (code & 1) == 0;
}

bool IsConditionalHanger(uint32_t code) {
  if (code == 0x8158 || code == 0x815B || code == 0x8163) return true;
  for (uint32_t k : kSmallKana)
    if (k == code) return true;
  return false;
}

bool IsOpeningBracket(uint32_t code) { return code >= 0x8165 && code <= 0x817B && (code & 1) == 1; }

uint32_t CellCode(const char* p, size_t avail) {
  if (avail == 0 || *p == 0) return 0;
  // Without the unsigned cast a lead byte such as 0x81 would turn negative where char is signed.
  const uint32_t lead = static_cast<unsigned char>(p[0]);
  const uint32_t trail = avail >= 2 ? static_cast<unsigned char>(p[1]) : 0;
  return lead * 256 + trail;
}

bool WrapAfterCell(const char* next, size_t avail, int32_t column, int32_t chars_per_line) {
  const uint32_t n = CellCode(next, avail);
  // Wraps one cell early to keep an opening bracket from ending the line: at column 19 of 20.
  if (column < chars_per_line) return column >= chars_per_line - 1 && IsOpeningBracket(n);
  // The escape breaks the line itself; wrapping here too would leave an empty line.
  if (IsNewLineEscape(next, avail)) return false;
  if (n == 0) return false;
  const bool at_margin = column == chars_per_line;
  if (next[0] == '@' && at_margin) return false;
  if (IsHangingPunct(n) && at_margin) return false;
  if (IsConditionalHanger(n)) {
    const size_t skip = CellBytes(avail);
    const char* a = next + skip;
    const size_t a_avail = avail - skip;
    if (IsNewLineEscape(a, a_avail)) return false;
    // A small kana followed by a full stop wraps along with it: if the kana hung at column 20 of
    // 20, the stop would come at 21, too far out to hang, and would begin the next line.
    if (!IsHangingPunct(CellCode(a, a_avail)) && at_margin) return false;
  }
  return true;
}
