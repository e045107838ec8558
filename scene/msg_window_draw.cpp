// Drawing a message window: the backdrop, the frame at the window opacity, the system buttons by
// the cursor, the name box; and the small restores of wait icons and indicators.
#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "platform/window.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite_draw.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

// Draws a message window by first putting back the picture behind it from a source screen, then
// laying the frame over it at the window opacity, then the buttons, and last the name box unless
// the script mode is 2. The smaller restores do the first two steps for one rectangle: background
// from the composition screen, then the matching part of the frame. RedrawMsgWindow brings hidden
// layers back before drawing and presents the result only when asked. Sums of positions and sizes
// are made in 64 bits and narrowed at the end, so large values saturate instead of wrapping.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

// An unknown number falls back instead of failing: the source becomes the composition screen, and
// the destination below becomes the display.
int source_number(int n) { return n >= 0 && n <= 3 ? n : kScrCompose; }
int dest_number(int n) { return n >= 0 && n <= 3 ? n : kScrDisplay; }

VirtualScreen* screen_by_number(int n) {
  switch (n) {
    case kScrPrevious: return g_pVsPrevious;
    case kScrCompose: return g_pVsCompose;
    case kScrScene: return g_pVsScene;
    default: return g_pVsDisplay;
  }
}

// Turns the percentage into the 0 to 255 range of the blits, rounding down: 50 gives 127 and 100
// gives 255.
int32_t window_alpha() { return std::clamp(g_nWindowOpacity, 0, 100) * 255 / 100; }

// An inclusive rectangle of w x h at (x, y); empty sizes give right < left.
RECT inclusive(int64_t x, int64_t y, int64_t w, int64_t h) {
  // The far edges are the last pixels inside, so a width of 100 at x = 20 ends at 119.
  return RECT{clamp32(x), clamp32(y), clamp32(x + w - 1), clamp32(y + h - 1)};
}

// The frame's pixels as a 32-bit view, for the kinds that carry 32-bit blocks.
bool frame_view(const CSprite& f, CBuffer* v) {
  if (f.m_cKind != 24 && f.m_cKind != 32) return false;
  if (f.m_sWidth <= 0 || f.m_sHeight <= 0) return false;
  // The view reads four bytes a pixel for both kinds, so a buffer shorter than width x height x 4
  // is refused here rather than read past its end.
  if (uint64_t(f.m_sWidth) * uint64_t(f.m_sHeight) * 4 > f.m_Pixels.size()) return false;
  CBuffer::InitView(v, f.m_sWidth, 32, f.m_sHeight, const_cast<uint8_t*>(f.m_Pixels.data()));
  return true;
}

// The rectangle restored from the composition screen with the part of w's frame under it.
void restore_with_frame(const CMsgWindow* w, const RECT& frame_rect, uint8_t* dst, const RECT& dst_rect) {
  if (!dst || !g_pComposeBits) return;
  const int64_t l = std::max<int64_t>(dst_rect.left, 0), t = std::max<int64_t>(dst_rect.top, 0);
  const int64_t r = std::min<int64_t>(dst_rect.right, kVsWidth - 1);
  const int64_t b = std::min<int64_t>(dst_rect.bottom, kVsHeight - 1);
  if (r < l || b < t) return;
  // The background goes down before the frame is looked at, so a missing window or a frame of
  // another kind still leaves the old drawing erased.
  RestoreScreenRect(RECT{int32_t(l), int32_t(t), int32_t(r), int32_t(b)}, dst, g_pComposeBits);
  CBuffer frame;
  if (!w || !frame_view(w->m_Frame, &frame)) return;
  // The part of the frame under the clipped rectangle, at its place on the screen.
  const int64_t sx = int64_t(frame_rect.left) + (l - dst_rect.left), sy = int64_t(frame_rect.top) + (t - dst_rect.top);
  CBuffer view;
  CBuffer::InitView(&view, kVsWidth, 32, kVsHeight, dst);
  view.m_pnMmx = &g_App.m_nUseMmx;
  // Destination, source and size move together from here on. If the left edge was cut from -10 to
  // 0, the source already starts 10 pixels further into the frame.
  int64_t dx = l, dy = t, fx = sx, fy = sy, cw = r - l + 1, ch = b - t + 1;
  // Clip against the frame image itself.
  if (fx < 0) { dx -= fx; cw += fx; fx = 0; }
  // A start above the image skips the missing rows on both sides: fy = -5 with 20 rows moves the
  // destination down 5 and leaves 15 rows from row 0.
  if (fy < 0) { dy -= fy; ch += fy; fy = 0; }
  cw = std::min<int64_t>(cw, frame.Width() - fx);
  ch = std::min<int64_t>(ch, frame.Height() - fy);
  if (cw <= 0 || ch <= 0) return;
  if (w->m_Frame.m_cKind == 32)
    BlendFadeRect32(&view, int32_t(dx), int32_t(dy), int32_t(cw), int32_t(ch), &frame, int32_t(fx), int32_t(fy),
                    window_alpha());
  else
    FadeRect32(&view, int32_t(dx), int32_t(dy), int32_t(cw), int32_t(ch), &frame, int32_t(fx), int32_t(fy),
               window_alpha());
}

// Restores an indicator's area (window coordinates) from the composition screen with the frame
// part under it.
void restore_indicator(CMsgWindow* w, const CSprite& ind, uint8_t* dst) {
  const int64_t x = int64_t(w->m_sX) + ind.m_sX, y = int64_t(w->m_sY) + ind.m_sY;
  // The window position cancels out in x - fx, leaving the place inside the frame: an indicator at
  // 40 over a frame at 10 starts at frame column 30.
  const int64_t fx = int64_t(w->m_sX) + w->m_Frame.m_sX, fy = int64_t(w->m_sY) + w->m_Frame.m_sY;
  restore_with_frame(w, inclusive(x - fx, y - fy, ind.m_sWidth, ind.m_sHeight), dst,
                     inclusive(x, y, ind.m_sWidth, ind.m_sHeight));
}

void draw_buttons(CMsgWindow* w, int src_no, int dst_no, VirtualScreen* dst) {
  POINT pt{0, 0};
  if (plat::get_active_window()) GetCursorGamePos(pt);
  // With the game window inactive the point stays (0, 0), which fails this test, so no button is
  // lit.
  const bool inside = pt.x >= 1 && pt.x <= kVsWidth && pt.y >= 1 && pt.y <= kVsHeight;
  CButtonSprite* hot = inside ? WindowButtonAt(w, pt.x, pt.y) : nullptr;
  for (auto& p : w->m_Buttons) {
    CButtonSprite* b = p.get();
    // The button under the cursor is held back until the others are drawn and their indicators
    // erased; otherwise a neighbour could paint over it or its indicator.
    if (b == hot) continue;
    b->m_cCell = static_cast<int8_t>(RestingLook(*b));
    DrawWindowButton(b, clamp32(int64_t(w->m_sX) + b->m_sX), clamp32(int64_t(w->m_sY) + b->m_sY), b->m_cCell, 2,
                     src_no, dst_no);
    if (b->m_pIndicator) restore_indicator(w, *b->m_pIndicator, dst->m_pcBits);
  }
  if (!hot) return;
  // Look 1 is the plain hover and 2 the pressed one; a button whose resting look is already 2
  // keeps it under the cursor.
  int32_t look = hot->m_nPress == 2 ? 2 : 1;
  if (RestingLook(*hot) == 2) look = 2;
  hot->m_cCell = static_cast<int8_t>(look);
  DrawWindowButton(hot, clamp32(int64_t(w->m_sX) + hot->m_sX), clamp32(int64_t(w->m_sY) + hot->m_sY), look, 2,
                   src_no, dst_no);
  if (CSprite* ind = hot->m_pIndicator.get())
    DrawSprite(ind, clamp32(int64_t(w->m_sX) + ind->m_sX), clamp32(int64_t(w->m_sY) + ind->m_sY), dst, 0,
               ind->m_cCellsM1, 255, 0, 1);
}

void present_window(const CMsgWindow* w) {
  PresentRect(w->Rect());
}

void present_all() { PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight, nullptr); }

}  // namespace

void DrawMsgWindowFrame(int src_screen, CMsgWindow* w, int dst_screen) {
  const int src_no = source_number(src_screen), dst_no = dest_number(dst_screen);
  VirtualScreen* src = screen_by_number(src_no);
  VirtualScreen* dst = screen_by_number(dst_no);
  if (!w || !src || !dst) return;
  int32_t bw = 0, bh = 0;
  NameBoxSize(&bw, &bh);
  RestoreScreenRect(inclusive(w->m_sX, w->m_sY, bw, bh), dst->m_pcBits, src->m_pcBits);
  const RECT whole = inclusive(w->m_sX, w->m_sY, w->m_sWidth, w->m_sHeight);
  // The clean background replaces the whole window area before the frame is blended. Without it,
  // each redraw would blend over the last one and a translucent frame would grow denser.
  CopyScreenRect(&whole, src->m_pcBits, dst->m_pcBits, whole);
  if (w->HasFrame())
    DrawSprite(&w->m_Frame, clamp32(int64_t(w->m_sX) + w->m_Frame.m_sX), clamp32(int64_t(w->m_sY) + w->m_Frame.m_sY),
               dst, 0, w->m_Frame.m_cCellsM1, window_alpha(), 0, 1);
  if (!w->m_Buttons.empty()) draw_buttons(w, src_no, dst_no, dst);
  if (g_nScriptMode != 2) DrawNameBox(w, dst->m_pcBits, src->m_pcBits);
}

void RedrawMsgWindow(CMsgWindow* w, int src_screen, int present) {
  if (!w) return;
  bool rebuilt = false;
  if (CQorBase* q = g_App.m_pQorBase; q && q->m_bWindowsHiddenByEf) {
    // Cleared first: bringing the layers back reprints the page, which redraws this window.
    q->m_bWindowsHiddenByEf = 0;
    HideMsgLayer(0);
    rebuilt = true;
  }
  DrawMsgWindowFrame(src_screen, w, kScrDisplay);
  // With any value other than 1 the drawing stays unpresented, and the caller must present it, as
  // ClearCurrentMsgWindowPage does.
  if (present != 1) return;
  // Bringing the layers back changed the whole display, so presenting the window's rectangle alone
  // would leave the rest outdated.
  if (rebuilt) present_all();
  else present_window(w);
}

// The first rectangle is in frame coordinates and the second in screen coordinates. Only the left
// and top of the first are used; the size comes from the second.
void RestoreWindowRect(const RECT& frame_rect, uint8_t* dst, const RECT& dst_rect) {
  restore_with_frame(CurrentMsgWindow(), frame_rect, dst, dst_rect);
}

void RestoreWaitIcon(CMsgWindow* w, const CSprite& icon, int32_t grow) {
  if (!w || icon.m_szName.empty() || !g_pDisplayBits) return;
  grow = std::clamp(grow, 0, 255);
  // The area grows on every side: with grow = 2, an icon 24 wide at screen x 100 restores 28
  // columns from 98.
  const int64_t x = int64_t(w->m_sX) + icon.m_sX - grow, y = int64_t(w->m_sY) + icon.m_sY - grow;
  const int64_t iw = int64_t(icon.m_sWidth) + 2 * grow, ih = int64_t(icon.CellHeight()) + 2 * grow;
  const int64_t fx = int64_t(w->m_sX) + w->m_Frame.m_sX, fy = int64_t(w->m_sY) + w->m_Frame.m_sY;
  const RECT screen = inclusive(x, y, iw, ih);
  restore_with_frame(w, inclusive(x - fx, y - fy, iw, ih), g_pDisplayBits, screen);
  PresentRect(screen.left, screen.top, screen.left, screen.top, clamp32(iw), clamp32(ih), nullptr);
}

void RestoreLineWaitIcon() {
  CMsgWindow* w = CurrentMsgWindow();
  if (w) RestoreWaitIcon(w, w->m_LineIcon, 0);
}

void ClearCurrentMsgWindowPage() {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
  w->Home();
  RedrawMsgWindow(w, kScrCompose, 0);
  present_all();
}

// Both kinds of clear bring the layers back first and present what they drew.
void ClearMsgWindowForAction() {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) return;
  w->Home();
  RedrawMsgWindow(w, kScrCompose, 1);
}
