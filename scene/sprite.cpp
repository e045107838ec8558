/*
 * Owns the three record tables and reads the sequence bytes of frame sets. Lookups check their
 * index and answer null, 0 or false, so a number from outside needs no test before the call, but
 * the result does. Sequence reads go through one walk from the start of the bytes, as entries
 * differ in length.
 */
#include "scene/sprite.h"

#include "archive/bytes.h"

std::vector<std::unique_ptr<CSprite>> g_ppSprite;
std::vector<std::unique_ptr<CButtonSprite>> g_ppButton;
std::vector<std::unique_ptr<CGauge>> g_ppGauge;
uint32_t g_nSpriteTableSerial = 0;

namespace {
template <class T>
T* table_at(const std::vector<std::unique_ptr<T>>& t, int64_t i) {
  // The sign test comes first; a negative i cast to unsigned would turn into a huge index.
  return i >= 0 && uint64_t(i) < t.size() ? t[size_t(i)].get() : nullptr;
}

// Byte offset of sequence entry g inside the table, or -1 when the table has no whole entry g.
int64_t sequence_offset(const std::vector<uint8_t>& seq, int32_t g) {
  if (g < 0) return -1;
  size_t pos = 0;
  for (int32_t i = 0;; ++i) {
    // pos grows only by lengths already found to fit, so this unsigned subtraction cannot wrap
    // below zero.
    if (seq.size() - pos < 4) return -1;
    // Four header bytes, with the item count in the last two, then two bytes an item: 3 items take
    // 10 bytes, so the next entry starts 10 further on.
    const size_t rec = 4 + size_t(read_le16(&seq[pos + 2])) * 2;
    if (seq.size() - pos < rec) return -1;
    if (i == g) return int64_t(pos);
    pos += rec;
  }
}
}  // namespace

CSprite* SpriteAt(int64_t i) { return table_at(g_ppSprite, i); }
CButtonSprite* ButtonAt(int64_t i) { return table_at(g_ppButton, i); }
CGauge* GaugeAt(int64_t i) { return table_at(g_ppGauge, i); }

std::unique_ptr<CSprite> MakeTableSprite() {
  auto s = std::make_unique<CSprite>();
  s->m_Pixels.assign(1, 0);
  s->m_Palette.assign(1024, 0);
  s->m_Alpha.assign(1, 0);
  return s;
}

std::unique_ptr<CButtonSprite> MakeTableButton() {
  auto b = std::make_unique<CButtonSprite>();
  b->m_Pixels.assign(1, 0);
  b->m_Palette.assign(1024, 0);
  return b;
}

void InitSpriteTables() {
  g_ppSprite.clear();
  g_ppButton.clear();
  g_ppGauge.clear();
  // Teardown comes through here too, so it also counts as a new table.
  ++g_nSpriteTableSerial;
}

void ReleaseSpriteTables() { InitSpriteTables(); }

int32_t GetSequenceLength(const CSprite* spr, int32_t g) {
  int64_t at = sequence_offset(spr->m_Seq, g);
  return at < 0 ? 0 : read_le16(&spr->m_Seq[size_t(at) + 2]);
}

int32_t GetSequenceKind(const CSprite* spr, int32_t g) {
  int64_t at = sequence_offset(spr->m_Seq, g);
  return at < 0 ? 0 : spr->m_Seq[size_t(at) + 1];
}

int32_t GetSequenceItem(const CSprite* spr, int32_t g, int32_t i) {
  int64_t at = sequence_offset(spr->m_Seq, g);
  if (at < 0 || i < 0 || i >= read_le16(&spr->m_Seq[size_t(at) + 2])) return 0;
  return read_le16(&spr->m_Seq[size_t(at) + 4 + size_t(i) * 2]);
}

bool GetGroupRect(const CSprite* spr, int32_t g, CellRect* out) {
  // Bounded by the groups actually held, not by the frame count.
  if (spr->m_cKind != 2 || g < 0 || size_t(g) >= spr->m_GroupRecs.size()) return false;
  const CGroupRec& r = spr->m_GroupRecs[size_t(g)];
  *out = CellRect{r.m_nX, r.m_nY, r.m_nW, r.m_nH};
  // On false, out is left as it was.
  return true;
}

void FreeSpriteFrames(CSprite* spr) {
  // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
  spr->m_FrameTable.clear();
  spr->m_FrameTable.shrink_to_fit();
}

void FreeSpriteRects(CSprite* spr) {
  spr->m_GroupRecs.clear();
  spr->m_GroupRecs.shrink_to_fit();
}
