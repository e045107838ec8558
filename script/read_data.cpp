/*
 * Turns the read-mark list into a stream of records and back, and keeps it in readal.dat. Saving
 * marks the current position and then builds the bytes from the list; loading empties the list and
 * refills it from the bytes.
 */
#include "script/read_data.h"

#include <cstring>

#include "archive/bytes.h"
#include "script/read_mark.h"
#include "script/script_state.h"
#include "script/system_data.h"

std::vector<uint8_t> BuildReadData() {
  std::vector<uint8_t> out;
  for (const CSymbol* r = g_pReadList.Head(); r; r = r->next) {
    // A key is never empty; an empty one would read back as the terminator.
    if (r->type != '%' || r->name.empty()) continue;
    AppendPaddedText(out, r->name);
    AppendWord(out, '%');
    AppendWord(out, static_cast<uint32_t>(r->nValue));
  }
  AppendWord(out, 0);
  return out;
}

void ParseReadData(const uint8_t* data, size_t size) {
  ClearReadMarks();
  size_t pos = 0;
  while (pos < size && data[pos] != 0) {
    const uint8_t* p = data + pos;
    const size_t left = size - pos;
    const void* nul = std::memchr(p, 0, left);
    if (!nul) return;
    const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - p);
    const size_t key = PaddedTextWords(len) * 4;
    // The type word and the value follow the padded key, so a record takes key + 8 bytes with its
    // value at key + 4; the type word is not checked.
    if (key + 8 > left) return;
    SymAppendInt(std::string(reinterpret_cast<const char*>(p), len), g_pReadList, read_le32s(p + key + 4));
    pos += key + 8;
  }
}

void LoadReadData() {
  std::vector<uint8_t> bytes;
  // Result 0 writes an empty file, which parses to an empty list; other failures leave file and
  // list alone.
  const int r = ReadSavedFile(SaveFilePath("readal.dat"), bytes, "既読情報のロードに失敗しました。");
  if (r == 1) ParseReadData(bytes.data(), bytes.size());
  else if (r == 0) WriteSavedFile(SaveFilePath("readal.dat"), {}, "既読情報のセーブに失敗しました。");
}

int SaveReadData() {
  // Before any script has run there is no position to mark.
  if (!g_RootContext.m_szFile.empty()) MarkRead();
  return WriteSavedFile(SaveFilePath("readal.dat"), BuildReadData(), "既読情報のセーブに失敗しました。");
}
