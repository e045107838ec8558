// How the typewriter's cursor moves in a window: cells, wraps and new lines. Shared by the
// typing, the instant print and the name label.
#pragma once
#include <cstdint>

#include "gfx/draw_rect.h"
#include "scene/msg_window.h"

namespace typewriter {

// Window values come from scripts; cursor arithmetic on them wraps instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// One cell to the right.
inline void AdvanceCell(CMsgWindow& w) {
  w.m_cColumn += 1;
  w.m_sCurX = WrapAdd(w.m_sCurX, w.CharAdvance());
}

// The wrap after a full line: past the last line the text goes on over the top of the page.
inline void WrapLine(CMsgWindow& w) {
  w.m_sCurX = w.m_sHomeX;
  w.m_cColumn = 0;
  w.m_sCurY = WrapAdd(w.m_sCurY, w.LineAdvance());
  w.m_cLine += 1;
  if (int64_t(w.m_cLine) > int64_t(w.m_cLinesPerPage) - 1) {
    w.m_sCurY = w.m_sHomeY;
    w.m_cLine = 0;
  }
}

// The new-line escape: the next line while one is left on the page, else the top.
inline void NewLine(CMsgWindow& w) {
  w.m_sCurX = w.m_sHomeX;
  w.m_cColumn = 0;
  if (int64_t(w.m_cLine) + 1 < w.m_cLinesPerPage) {
    w.m_cLine += 1;
    w.m_sCurY = WrapAdd(w.m_sCurY, w.LineAdvance());
  } else {
    w.m_sCurY = w.m_sHomeY;
    w.m_cLine = 0;
  }
}

// The end of a text: the next line while the line is below the page's count, else the top.
inline void EndOfTextLine(CMsgWindow& w) {
  w.m_sCurX = w.m_sHomeX;
  w.m_cColumn = 0;
  if (w.m_cLine < w.m_cLinesPerPage) {
    w.m_cLine += 1;
    w.m_sCurY = WrapAdd(w.m_sCurY, w.LineAdvance());
  } else {
    w.m_sCurY = w.m_sHomeY;
    w.m_cLine = 0;
  }
}

// One line down, without the counters.
inline void LineDown(CMsgWindow& w) { w.m_sCurY = WrapAdd(w.m_sCurY, w.LineAdvance()); }

// A wait icon goes where the next cell would be; after a full line, to the next line's start.
inline void PlaceIconAtCursor(const CMsgWindow& w, CSprite& icon) {
  if (w.m_cColumn >= w.m_cCharsPerLine) {
    icon.m_sX = static_cast<int16_t>(w.m_sHomeX);
    icon.m_sY = static_cast<int16_t>(WrapAdd(w.m_sCurY, w.LineAdvance()));
  } else {
    icon.m_sX = static_cast<int16_t>(w.m_sCurX);
    icon.m_sY = static_cast<int16_t>(w.m_sCurY);
  }
}

// Areas by corner and size, so that no edge is ever subtracted from another.
inline void AddArea(CDrawRect& c, int32_t x, int32_t y, int32_t w, int32_t h) { c.Add(x, y, x, y, w, h); }
inline void AddWindowArea(CDrawRect& c, const CMsgWindow& w) { AddArea(c, w.m_sX, w.m_sY, w.m_sWidth, w.m_sHeight); }

inline void AddCellArea(CDrawRect& c, const CMsgWindow& w) {
  AddArea(c, WrapAdd(w.m_sX, w.m_sCurX), WrapAdd(w.m_sY, w.m_sCurY), w.CharAdvance(), w.LineAdvance());
}

// Prints cells at the window's cursor with the typewriter's rules, instantly; with labels, a
// speaker label is shown as the typewriter shows it.
void PrintCells(CMsgWindow& w, const char* text, bool labels);

}  // namespace typewriter
