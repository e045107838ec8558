// The speaker's name: in the window's name box, or typed in 【】 where the text begins.
#include <string>

#include "app/core/present_rect.h"
#include "platform/cp932.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/typewriter.h"
#include "scene/typewriter_cursor.h"
#include "script/system_data.h"
#include "script/text_line.h"

using namespace typewriter;

// Resets column and line, shows a hidden window, then takes one of two ways: outlined cells at a
// fixed place in the name box, or the name in brackets at the cursor through PrintCells.
void DrawNameLabel(const std::string& name, CMsgWindow* w, CUBitBlt* collector, int home, int box) {
  if (!w) return;
  w->m_sCurX = w->m_sHomeX;
  w->m_cColumn = 0;
  w->m_cLine = 0;
  if (home) w->m_sCurY = w->m_sHomeY;
  if (w->m_cState == kWndHidden) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, kScrCompose, 1);
  }
  const std::string shown = name.substr(0, SjisPrefix(name.c_str(), name.size(), kMaxSpeakerName));
  if (box) {
    int32_t bw = 0, bh = 0;
    NameBoxSize(&bw, &bh);
    int32_t x = WrapAdd(WrapAdd(w->m_sX, w->CharAdvance()), kNameBoxX);
    // Centres the glyph height on the name box: with a box height of 40 and outline plus font of
    // 28, y is 64 + 20 - 14 = 70 below the window's top.
    const int32_t y = WrapSub(WrapAdd(w->m_sY, 64 + NameWindowHeight() / 2), (OutlineWidth(g_crOutline) + g_nFontSize) / 2);
    for (size_t i = 0; i < shown.size();) {
      const size_t n = CellBytes(shown.size() - i);
      const char cell[3] = {shown[i], n == 2 ? shown[i + 1] : '\0', '\0'};
      DrawOutlinedChar(cell, x, y);
      x = WrapAdd(x, w->CharAdvance());
      i += n;
    }
    // Goes one line up because PrintCells and PrintWindowText call LineDown after a label: the
    // text beside a boxed name then starts on the home row, not one below. They also set m_cLine
    // back to 0.
    w->m_sCurY = typewriter::WrapSub(w->m_sCurY, w->LineAdvance());
    w->m_cLine -= 1;
    if (collector)
      AddArea(*collector, WrapAdd(w->m_sX, kNameBoxX), WrapAdd(w->m_sY, kNameBoxY), bw, bh);
  } else {
    const std::string label = SJ("【") + shown + SJ("】");
    // Labels are off here, so a '[' inside the name is drawn as text and cannot call this function
    // again.
    PrintCells(*w, label.c_str(), false);
    if (collector) {
      const int32_t x = WrapAdd(w->m_sX, w->m_sHomeX), y = WrapAdd(w->m_sY, home ? w->m_sHomeY : w->m_sCurY);
      const int64_t line_w = int64_t(w->CharAdvance()) * w->m_cCharsPerLine;
      AddArea(*collector, x, y, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(line_w))), w->LineAdvance());
    }
  }
}
