#include "scene/refresh.h"

#include <algorithm>

#include "app/core/present_rect.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite_draw.h"
#include "scene/wait_state.h"
#include "sound/sound_fade.h"

uint32_t g_dwIconTime = 0;

namespace {

constexpr uint32_t kIconCellMs = 66;

// One cell of the wait icon: the cells run from the last to the first, 66 ms each.
void animate_wait_icon(CMsgWindow* w, CSprite& icon, bool page_icon, CUBitBlt& collector) {
  if (!icon.Shown() || !g_pVsDisplay) return;
  const int32_t cells = std::max(int32_t(icon.m_cCellsM1) + 1, 1);
  const int32_t cell_h = icon.m_sHeight / cells;
  if (icon.m_sWidth <= 0 || cell_h <= 0) return;
  const uint32_t now = plat::time_ms();
  uint32_t e = (now - g_dwIconTime) / kIconCellMs;
  if (e > uint32_t(cells - 1)) {
    g_dwIconTime = now;
    e = 0;
  }
  const int32_t x = SatSum(int64_t(w->m_sX) + icon.m_sX), y = SatSum(int64_t(w->m_sY) + icon.m_sY);
  const RECT r{x, y, SatSum(int64_t(x) + icon.m_sWidth), SatSum(int64_t(y) + cell_h)};
  RestoreScreenRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, g_pDisplayBits, g_pComposeBits);
  const CSprite& f = w->m_Frame;
  if (f.Shown()) {
    const int64_t fx = int64_t(w->m_sX) + f.m_sX, fy = int64_t(w->m_sY) + f.m_sY;
    const bool reaches = fx + f.m_sWidth > r.right && fy + f.m_sHeight > r.bottom;
    if (page_icon || reaches)
      RestoreWindowRect(RECT{SatSum(r.left - fx), SatSum(r.top - fy), SatSum(r.right - fx), SatSum(r.bottom - fy)},
                        g_pDisplayBits, r);
  }
  DrawSprite(&icon, x, y, g_pVsDisplay, cells - 1 - int32_t(e), cells - 1, 255, 0, 1);
  collector.Add(x, y, x, y, icon.m_sWidth, page_icon ? icon.m_sHeight : cell_h);
}

}  // namespace

void RefreshScreen() {
  ++g_dwIconTime;
  SoundFadeTick();
  // The rows a recomposition of only some rows drew reach the window when the refresh ends, as
  // the whole screen would, and apart, not as the one rectangle around them.
  struct Rows {
    std::vector<RowBand> rows;
    ~Rows() {
      for (const RowBand& r : rows) PresentRect(RECT{0, r.top, kVsWidth, r.bottom});
    }
  } changed;
  CUBitBlt collector;
  if (ComposeFrame()) {
    if (const std::vector<RowBand>* rows = ComposedRows())
      changed.rows = *rows;
    else
      collector.Add(0, 0, 0, 0, kVsWidth, kVsHeight);
  }
  CMsgWindow* w = CurrentMsgWindow();
  const uint32_t s = g_nPendState;
  if (!w || w->m_cState != kWndShown || (s != PND_PROMPT && s != PND_FPROMPT)) return;
  if (IsSkipping()) {
    // The skip turns the page on the next frame.
    if (s == PND_FPROMPT) SetSceneAction(1);
    return;
  }
  if (s == PND_FPROMPT) animate_wait_icon(w, w->m_PageIcon, true, collector);
  else animate_wait_icon(w, w->m_LineIcon, false, collector);
}
