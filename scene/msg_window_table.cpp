// The window table, the backlog's layout window and buttons, and the records `wnd` fills.
#include <algorithm>

#include "app/core/window.h"
#include "archive/arc.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "scene/action_queue.h"
#include "scene/graphics_loader.h"
#include "scene/msg_window.h"
#include "script/script_state.h"
#include "script/system_data.h"

// Owns the message windows and the backlog's layout window and buttons, and fills their frames,
// icons and buttons with loaded graphics. g_nCurMsgWindow selects the current window by index, and
// lookups give null when the index is outside the table, so callers test the pointer before using
// it. Making or clearing the table destroys its windows, which leaves pointers taken earlier
// dangling. The resets keep the windows and their images and change only the text position and the
// state.
std::vector<std::unique_ptr<CMsgWindow>> g_ppMsgWindow;
std::unique_ptr<CMsgWindow> g_pLogWindow;
std::vector<std::unique_ptr<CButtonSprite>> g_ppLogButton;
// With -1 there is no current window, and CurrentMsgWindow gives null.
int32_t g_nCurMsgWindow = -1;

int32_t CMsgWindow::LineAdvance() const { return m_cLineSpacing + g_nFontSize; }

RECT CMsgWindow::Rect() const {
  // Positions and sizes come from scripts and saves: the far edges saturate rather than wrap.
  auto edge = [](int32_t from, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX));
  };
  // The right and bottom edges lie just past the window: x = 10 with a width of 100 gives 110.
  return RECT{m_sX, m_sY, edge(m_sX, m_sWidth), edge(m_sY, m_sHeight)};
}
int32_t CMsgWindow::CharAdvance() const { return m_cCharSpacing + g_nFontWidth; }
// The pixel position and the column and line counters go back together; resetting only one pair
// would make the counts disagree with where text is drawn.
void CMsgWindow::Home() {
  m_sCurX = m_sHomeX;
  m_sCurY = m_sHomeY;
  m_cColumn = m_cLine = 0;
}

// The index is compared in 64 bits before it is narrowed, so a huge value cannot wrap round to a
// valid entry.
CMsgWindow* MsgWindowAt(int64_t i) {
  return i >= 0 && i < static_cast<int64_t>(g_ppMsgWindow.size()) ? g_ppMsgWindow[static_cast<size_t>(i)].get()
                                                                   : nullptr;
}
CMsgWindow* CurrentMsgWindow() { return MsgWindowAt(g_nCurMsgWindow); }

void MakeMsgWindowTable(int32_t n) {
  if (n < 1) {
    plat::message_box(g_hWnd, SJ("wnd 数指定に 0 以下は渡せません。"), SJ("デバッグ"), MB_OK);
    n = 1;
  }
  // A count that is too large leaves the existing table and the current index untouched, whereas
  // one below 1 is reported and then treated as 1.
  if (n > kMaxMsgWindows) {
    plat::trace("scene-command", "wnd count " + std::to_string(n) + " refused");
    return;
  }
  // The old windows go with their images and buttons: nothing else holds them.
  g_ppMsgWindow.clear();
  for (int32_t i = 0; i < n; ++i) g_ppMsgWindow.push_back(std::make_unique<CMsgWindow>());
  g_nCurMsgWindow = 0;
}

void InitMsgWindowTables() {
  g_ppMsgWindow.clear();
  g_nCurMsgWindow = -1;
  auto w = std::make_unique<CMsgWindow>();
  w->m_sX = w->m_sY = 0;
  w->m_sWidth = 1280;
  w->m_sHeight = 720;
  w->m_cTint = 32;
  w->m_cCharSpacing = 0;
  w->m_cLineSpacing = 3;
  w->m_cCharsPerLine = 24;
  w->m_cLinesPerPage = 20;
  w->m_sHomeX = 30;
  w->m_sHomeY = 24;
  // Home copies the home position into the cursor, so it has to follow the two assignments above.
  w->Home();
  g_pLogWindow = std::move(w);
  g_ppLogButton.clear();
  for (int i = 0; i < 5; ++i) g_ppLogButton.push_back(std::make_unique<CButtonSprite>());
}

void ReleaseMsgWindowTables() {
  g_ppMsgWindow.clear();
  g_nCurMsgWindow = -1;
  g_pLogWindow.reset();
  g_ppLogButton.clear();
}

void ResetMsgWindowsForTitle() {
  for (auto& w : g_ppMsgWindow) {
    w->Home();
    w->m_cState = kWndDefined;
  }
}

void ResetCurrentMsgWindow() {
  if (CMsgWindow* w = CurrentMsgWindow()) {
    w->Home();
    w->m_cState = kWndDefined;
  }
}

void HomeCurrentMsgWindowText() {
  if (CMsgWindow* w = CurrentMsgWindow()) w->Home();
}

int CurrentMsgWindowHiddenByUser() {
  const CMsgWindow* w = CurrentMsgWindow();
  return w && w->m_cState == kWndHidden ? 1 : 0;
}

int AnyMsgWindowHiddenByUser() {
  for (auto& w : g_ppMsgWindow)
    if (w->m_cState == kWndHidden) return 1;
  return 0;
}

bool AnyMsgWindowShown() {
  for (auto& w : g_ppMsgWindow)
    if (w->m_cState == kWndShown) return true;
  return false;
}

void QueueWindowClear() { SetSceneAction(2, 0, 0, 0, 0, 0, 0); }

// The position is left alone, so a slot emptied by a failed load keeps its place for the next
// image. shrink_to_fit follows clear because clear alone keeps the memory reserved.
void ClearSpriteImage(CSprite* spr) {
  if (!spr) return;
  spr->m_szName.clear();
  spr->m_Pixels.clear();
  spr->m_Pixels.shrink_to_fit();
  spr->m_Alpha.clear();
  spr->m_Alpha.shrink_to_fit();
  spr->m_Palette.clear();
  FreeSpriteFrames(spr);
  FreeSpriteRects(spr);
  spr->m_Seq.clear();
  spr->m_wFrames = spr->m_wGroups = spr->m_wCurSeq = spr->m_wCurStep = 0;
  spr->m_sWidth = spr->m_sHeight = 0;
  spr->m_cKind = 0;
  spr->m_cCell = spr->m_cCellsM1 = 0;
}

bool LoadWindowFrame(CSprite* frame, const std::string& name_sjis) {
  // Loading into a temporary keeps a half-loaded image out of the slot; on failure the old frame
  // is cleared too, not kept.
  CSprite loaded;
  if (!LoadGraphic(&loaded, name_sjis, 0, g_pArcGrp, 0, 0)) {
    ClearSpriteImage(frame);
    return false;
  }
  // The move below overwrites the whole sprite, so the slot's position is saved here and put back
  // afterwards.
  const int16_t x = frame->m_sX, y = frame->m_sY;
  *frame = std::move(loaded);
  frame->m_sX = x;
  frame->m_sY = y;
  frame->m_cCell = 0;
  return true;
}

bool LoadWaitIcon(CSprite* icon, const std::string& name_sjis) {
  CSprite loaded;
  if (!LoadGraphic(&loaded, name_sjis, 0, g_pArcGrp, 0, 0)) {
    ClearSpriteImage(icon);
    return false;
  }
  // The icon slot holds no frame-set tables, and its cells are square: a width of 0 would
  // leave no cell to show.
  if (loaded.IsFrameSet() || loaded.m_sWidth <= 0 || loaded.m_sHeight <= 0) {
    plat::message_box(g_hWnd, SJ("不正なグラフィック指定：") + name_sjis, SJ("ファイルリードエラー"),
                      MB_OK);
    ClearSpriteImage(icon);
    return false;
  }
  const int16_t x = icon->m_sX, y = icon->m_sY;
  *icon = std::move(loaded);
  icon->m_sX = x;
  icon->m_sY = y;
  // An image wider than tall still has one cell; the record counts at most 128.
  const int32_t cells = std::clamp(icon->m_sHeight / icon->m_sWidth, 1, 128);
  // Cells are stacked vertically and stored as the count less one: a strip 24 wide and 240 high
  // has 10 cells and stores 9. The cap of 128 stores 127, the largest value an int8_t holds.
  icon->m_cCellsM1 = static_cast<int8_t>(cells - 1);
  icon->m_cCell = 0;
  return true;
}

std::unique_ptr<CButtonSprite> MakeWindowButton(const std::string& image_sjis, const std::string& command,
                                                int32_t x, int32_t y, const std::string& indicator_sjis,
                                                int32_t ix, int32_t iy) {
  auto b = std::make_unique<CButtonSprite>();
  // Without its image there is no button and the caller gets null; an indicator that fails to load
  // only leaves the button without one.
  if (!LoadGraphic(b.get(), image_sjis, 0, g_pArcGrp, 0, 0)) return nullptr;
  b->m_szCommand = command;
  // Clamping comes before the narrowing: 40000 becomes 32767 instead of wrapping to -25536.
  b->m_sX = static_cast<int16_t>(std::clamp(x, -32768, 32767));
  b->m_sY = static_cast<int16_t>(std::clamp(y, -32768, 32767));
  // Three cells, 0 to 2, match the resting, hover and pressed looks used when the buttons are
  // drawn.
  b->m_cCellsM1 = 2;
  b->m_cCell = 0;
  b->m_nPress = 0;
  if (!indicator_sjis.empty()) {
    auto ind = std::make_unique<CSprite>();
    if (LoadGraphic(ind.get(), indicator_sjis, 0, g_pArcGrp, 0, 0)) {
      ind->m_sX = static_cast<int16_t>(std::clamp(ix, -32768, 32767));
      ind->m_sY = static_cast<int16_t>(std::clamp(iy, -32768, 32767));
      ind->m_cSystem = 1;
      b->m_pIndicator = std::move(ind);
    }
  }
  return b;
}

CButtonSprite* WindowButtonAt(CMsgWindow* w, int32_t x, int32_t y) {
  if (!w) return nullptr;
  CButtonSprite* hit = nullptr;
  for (auto& b : w->m_Buttons) {
    const int64_t bx = int64_t(w->m_sX) + b->m_sX, by = int64_t(w->m_sY) + b->m_sY;
    // The search does not stop at a hit, so where buttons overlap the last one in the list wins.
    // CellHeight is used because the image holds several looks, of which one is visible.
    if (x >= bx && x <= bx + b->m_sWidth && y >= by && y <= by + b->CellHeight()) hit = b.get();
  }
  return hit;
}

namespace {
bool equals_nocase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  // Both strings must end together: "auto" against "automode" matches for four letters, then fails
  // because the second has more.
  return i == a.size() && !b[i];
}
}  // namespace

int32_t RestingLook(const CButtonSprite& b) {
  // The automode button rests in the pressed look while auto mode is on, which shows the mode even
  // with the cursor elsewhere; other buttons rest at 0.
  return g_bAutoMode == 1 && equals_nocase(b.m_szCommand, "automode") ? 2 : 0;
}
