#include "scene/recompose_memory.h"

#include <algorithm>

#include "gfx/virtual_screen.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "script/system_data.h"

namespace {

// Past this share of the rows a whole recomposition costs about the same.
constexpr int32_t kMostRows = kVsHeight * 3 / 5;

// Every row the window's printing may touch: the window, its frame, buttons and icons, the name
// box, and the text lines with a glyph's height and outline of room above and below.
RowBand reach_of(const CMsgWindow& w) {
  int64_t top = 0, bottom = w.m_sHeight;
  auto take = [&](int64_t t, int64_t h) {
    top = std::min(top, t);
    bottom = std::max(bottom, t + std::max<int64_t>(h, 0));
  };
  take(w.m_Frame.m_sY, w.m_Frame.m_sHeight);
  const int64_t margin = int64_t(g_nFontSize) + 2 * OutlineWidth(g_crOutline) + 8;
  int32_t bw = 0, bh = 0;
  NameBoxSize(&bw, &bh);
  take(int64_t(kNameBoxY) - margin, std::max(bh, NameWindowHeight()) + 2 * margin);
  for (const auto& b : w.m_Buttons) {
    if (!b) continue;
    take(b->m_sY, b->CellHeight());
    if (b->m_pIndicator) take(b->m_pIndicator->m_sY, b->m_pIndicator->CellHeight());
  }
  take(w.m_PageIcon.m_sY, w.m_PageIcon.m_sHeight);
  take(w.m_LineIcon.m_sY, w.m_LineIcon.m_sHeight);
  const int64_t line = std::max<int64_t>(w.LineAdvance(), 0);
  take(int64_t(w.m_sHomeY) - line - margin, (int64_t(w.m_cLinesPerPage) + 2) * line + 2 * margin);
  const int64_t t = std::clamp<int64_t>(int64_t(w.m_sY) + top, 0, kVsHeight);
  const int64_t b = std::clamp<int64_t>(int64_t(w.m_sY) + bottom, 0, kVsHeight);
  return RowBand{int32_t(t), int32_t(std::max(t, b))};
}

}  // namespace

bool ComposedSprite::SameImage(const ComposedSprite& o) const {
  return spr == o.spr && x == o.x && y == o.y && width == o.width && height == o.height && kind == o.kind &&
         blend == o.blend && cell == o.cell && cells_m1 == o.cells_m1 && system == o.system && pixels == o.pixels &&
         bytes == o.bytes && frames_table == o.frames_table && frames_count == o.frames_count &&
         frames.size() == o.frames.size();
}

Composition PlanComposition(const std::vector<CSprite*>& drawn, const CMsgWindow* shown_window) {
  Composition c;
  for (const CSprite* s : drawn) {
    ComposedSprite d;
    d.spr = s;
    d.x = s->m_sX, d.y = s->m_sY, d.width = s->m_sWidth, d.height = s->m_sHeight;
    d.kind = s->m_cKind, d.blend = s->m_cBlend, d.cell = s->m_cCell, d.cells_m1 = s->m_cCellsM1;
    d.system = s->m_cSystem;
    d.pixels = s->m_Pixels.data(), d.bytes = s->m_Pixels.size();
    d.frames_table = s->m_FrameTable.data(), d.frames_count = s->m_FrameTable.size();
    d.frames = PlanSpriteFrames(s);
    c.sprites.push_back(std::move(d));
  }
  c.window = shown_window;
  if (shown_window) c.window_rows = reach_of(*shown_window);
  c.window_opacity = g_nWindowOpacity;
  return c;
}

bool RowsToRecompose(const Composition& last, const Composition& next, std::vector<RowBand>* bands) {
  bands->clear();
  if (last.sprites.size() != next.sprites.size() || last.window != next.window ||
      last.window_opacity != next.window_opacity || last.window_rows.top != next.window_rows.top ||
      last.window_rows.bottom != next.window_rows.bottom)
    return false;
  std::vector<RowBand> rows;
  for (size_t i = 0; i < next.sprites.size(); ++i) {
    const ComposedSprite& a = last.sprites[i];
    const ComposedSprite& b = next.sprites[i];
    if (!a.SameImage(b)) return false;
    ChangedSpriteRows(b.spr, b.y, a.frames, b.frames, &rows);
  }
  // The printing over a shown window puts its drawing back every time (a full recomposition
  // would have taken the hover's looks off, the text is printed over the new picture).
  if (next.window && next.window_rows.bottom > next.window_rows.top) rows.push_back(next.window_rows);
  std::sort(rows.begin(), rows.end(), [](const RowBand& p, const RowBand& q) { return p.top < q.top; });
  int32_t total = 0;
  for (const RowBand& r : rows) {
    if (!bands->empty() && r.top <= bands->back().bottom) {
      bands->back().bottom = std::max(bands->back().bottom, r.bottom);
      continue;
    }
    bands->push_back(r);
  }
  for (const RowBand& r : *bands) total += r.bottom - r.top;
  return total <= kMostRows;
}
