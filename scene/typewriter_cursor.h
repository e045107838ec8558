// How the typewriter's cursor moves in a window: cells, wraps and new lines. Shared by the
// typing, the instant print and the name label.
#pragma once
#include <cstdint>

#include "scene/msg_window.h"

namespace typewriter {

// One cell to the right.
inline void AdvanceCell(CMsgWindow& w) {
  w.m_cColumn += 1;
  w.m_sCurX += w.CharAdvance();
}

// The wrap after a full line: past the last line the text goes on over the top of the page.
inline void WrapLine(CMsgWindow& w) {
  w.m_sCurX = w.m_sHomeX;
  w.m_cColumn = 0;
  w.m_sCurY += w.LineAdvance();
  w.m_cLine += 1;
  if (w.m_cLine > w.m_cLinesPerPage - 1) {
    w.m_sCurY = w.m_sHomeY;
    w.m_cLine = 0;
  }
}

// The new-line escape: the next line while one is left on the page, else the top.
inline void NewLine(CMsgWindow& w) {
  w.m_sCurX = w.m_sHomeX;
  w.m_cColumn = 0;
  if (w.m_cLine + 1 < w.m_cLinesPerPage) {
    w.m_cLine += 1;
    w.m_sCurY += w.LineAdvance();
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
    w.m_sCurY += w.LineAdvance();
  } else {
    w.m_sCurY = w.m_sHomeY;
    w.m_cLine = 0;
  }
}

// A wait icon goes where the next cell would be; after a full line, to the next line's start.
inline void PlaceIconAtCursor(const CMsgWindow& w, CSprite& icon) {
  if (w.m_cColumn >= w.m_cCharsPerLine) {
    icon.m_sX = static_cast<int16_t>(w.m_sHomeX);
    icon.m_sY = static_cast<int16_t>(w.m_sCurY + w.LineAdvance());
  } else {
    icon.m_sX = static_cast<int16_t>(w.m_sCurX);
    icon.m_sY = static_cast<int16_t>(w.m_sCurY);
  }
}

inline RECT TypedCellRect(const CMsgWindow& w) {
  const int32_t x = w.m_sX + w.m_sCurX, y = w.m_sY + w.m_sCurY;
  return RECT{x, y, x + w.CharAdvance(), y + w.LineAdvance()};
}

}  // namespace typewriter
