/*
 * Turns the global variable list into the bytes of global.dat and back. BuildGlobalData and
 * ParseGlobalData must agree on each field's size, as a record carries no length of its own.
 * Requests to save only set a flag; FlushGlobalData writes once for all of them, and a load or a
 * direct save lowers the flag.
 */
#include "script/global_data.h"

#include <cstring>

#include "archive/bytes.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

constexpr uint8_t kEndTag[4] = {'R', 'F', 0, 0};

// A record cannot be taken for the tag: its name holds no zero byte, and the nonzero marker comes
// before the first padding byte.
bool AtEndTag(const uint8_t* p, size_t left) { return left >= 4 && std::memcmp(p, kEndTag, 4) == 0; }

bool s_bGlobalSavePending = false;

}  // namespace

std::vector<uint8_t> BuildGlobalData() {
  std::vector<uint8_t> out;
  for (const CSymbol* r = g_pGlobalVarList.Head(); r; r = r->next) {
    // Containers and other types are left out of the file.
    if (r->type != '%' && r->type != '!' && r->type != '$') continue;
    // The name, its marker and at least one zero byte, in whole words.
    const size_t field = (r->name.size() + 5) / 4 * 4;
    for (char c : r->name) out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) - kGlobalNameShift));
    out.push_back(kGlobalNameMarker);
    // A name of 3 bytes gets a field of 8: name, marker and 4 zeros. A name of 2 fits in 4 with
    // one zero.
    out.insert(out.end(), field - r->name.size() - 1, 0);
    AppendWord(out, static_cast<uint8_t>(r->type));
    if (r->type == '%') {
      AppendWord(out, static_cast<uint32_t>(r->nValue));
    } else if (r->type == '!') {
      uint32_t bits;
      // Copying the bits brings a real back exactly, with no rounding through text.
      std::memcpy(&bits, &r->fValue, 4);
      AppendWord(out, bits);
    } else {
      AppendPaddedText(out, r->text);
    }
  }
  out.insert(out.end(), kEndTag, kEndTag + 4);
  return out;
}

// The old list is cleared first. Each size is checked against the bytes left before the field is
// read, and a variable is appended after its whole record has passed.
void ParseGlobalData(const uint8_t* data, size_t size) {
  g_pGlobalVarList.Clear();
  size_t pos = 0;
  while (pos + 4 <= size && !AtEndTag(data + pos, size - pos)) {
    const uint8_t* p = data + pos;
    const size_t left = size - pos;
    const void* marker = std::memchr(p, kGlobalNameMarker, left);
    if (!marker) return;
    const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(marker) - p);
    if (len == 0) return;
    const size_t field = (len + 5) / 4 * 4;
    if (field + 4 > left) return;
    const uint8_t type = p[field];
    // The whole word must equal its low byte, so the upper three bytes have to be zero.
    if (read_le32(p + field) != type || (type != '%' && type != '!' && type != '$')) return;
    size_t at = field + 4;
    std::string name(len, '\0');
    for (size_t i = 0; i < len; ++i) name[i] = static_cast<char>(static_cast<uint8_t>(p[i] + kGlobalNameShift));
    if (type == '$') {
      const void* nul = std::memchr(p + at, 0, left - at);
      if (!nul) return;
      const size_t tlen = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (p + at));
      const size_t words = PaddedTextWords(tlen) * 4;
      if (words > left - at) return;
      SymAppendText(name, g_pGlobalVarList, std::string(reinterpret_cast<const char*>(p + at), tlen));
      at += words;
    } else {
      if (at + 4 > left) return;
      const uint32_t bits = read_le32(p + at);
      if (type == '%') {
        SymAppendInt(name, g_pGlobalVarList, static_cast<int32_t>(bits));
      } else {
        float f;
        std::memcpy(&f, &bits, 4);
        SymAppendReal(name, g_pGlobalVarList, f);
      }
      at += 4;
    }
    pos += at;
  }
}

// Result 1 is parsed. Result 0 writes a file with just the end tag and leaves g_pGlobalVarList as
// it is, and so does any other result, without writing.
void LoadGlobalData() {
  s_bGlobalSavePending = false;
  std::vector<uint8_t> bytes;
  const int r = ReadSavedFile(SaveFilePath("global.dat"), bytes, "グローバル変数のロードに失敗しました。");
  if (r == 1) ParseGlobalData(bytes.data(), bytes.size());
  else if (r == 0) WriteSavedFile(SaveFilePath("global.dat"), {kEndTag, kEndTag + 4}, "グローバル変数のセーブに失敗しました。");
}

int SaveGlobalData() {
  // Lowered before the write, so FlushGlobalData does not repeat a failed save until a new request
  // comes.
  s_bGlobalSavePending = false;
  return WriteSavedFile(SaveFilePath("global.dat"), BuildGlobalData(), "グローバル変数のセーブに失敗しました。");
}

void RequestGlobalDataSave() { s_bGlobalSavePending = true; }

void FlushGlobalData() {
  if (s_bGlobalSavePending) SaveGlobalData();
}
