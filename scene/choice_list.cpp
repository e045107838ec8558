// The choice table: laying out a choice line, drawing the labels, moving the highlight, and the
// result variable "reg".
#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "scene/choice.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/screen_copy.h"
#include "scene/sprite_draw.h"
#include "scene/typewriter.h"
#include "script/script_state.h"
#include "script/symbol.h"

CSelectItem g_apSelectItem[kMaxChoices];
int32_t g_nChoiceCount = 0;
int32_t g_nChoiceHover = -1;
// While this is nonzero, choices other than the highlighted one are drawn in kChoiceGrey.
int32_t g_bChoiceDim = 1;

void InitChoiceTables() {
  g_nCurMsgWindow = -1;
  for (CSelectItem& it : g_apSelectItem) it = CSelectItem{};
  g_nChoiceCount = 0;
  g_nChoiceHover = -1;
  g_bChoiceDim = 1;
}

void ReleaseChoiceTables() {
  for (CSelectItem& it : g_apSelectItem) it = CSelectItem{};
  g_nChoiceCount = 0;
  g_nChoiceHover = -1;
}

// The result variable is found by its place, the head of the root context's list, and not by name.
// With an empty list the answer is dropped.
void SetResultInt(int32_t value) {
  CSymbol* reg = g_RootContext.m_pVars.Head();
  if (!reg) return;
  if (reg->type != '%') reg->Retype('%');
  reg->nValue = value;
}

// The index is checked against the table size, not g_nChoiceCount, so callers must compare it with
// the count themselves. A window at x 100 with an item at x 20 and width 300 gives left 120 and
// right 420.
RECT ChoiceRect(const CMsgWindow* w, int32_t i) {
  if (!w || i < 0 || i >= kMaxChoices) return RECT{};
  const CSelectItem& it = g_apSelectItem[i];
  const int32_t x = SatSum(int64_t(w->m_sX) + it.x), y = SatSum(int64_t(w->m_sY) + it.y);
  return RECT{x, y, SatSum(int64_t(x) + it.width), SatSum(int64_t(y) + it.height)};
}

int LayoutChoiceList(CMsgWindow* w, const char* p, std::vector<std::string>* labels) {
  if (!w || !p) return 0;
  const int32_t line = w->LineAdvance();
  // All slots get a one-line position first, because a label that wraps further down moves every
  // slot after it.
  for (int i = 0; i < kMaxChoices; ++i) {
    CSelectItem& it = g_apSelectItem[i];
    it = CSelectItem{};
    it.width = SatSum(int64_t(w->CharAdvance()) * w->m_cCharsPerLine);
    it.height = line;
    it.x = w->m_sCurX;
    it.y = SatSum(int64_t(w->m_sCurY) + int64_t(line) * i);
  }
  // A full line in bytes: every label is made of two-byte characters.
  const size_t full_line = w->m_cCharsPerLine > 0 ? size_t(w->m_cCharsPerLine) * 2 : 0;
  g_nChoiceCount = 0;
  int complete = 0;
  // Each '/' opens a label that runs to the next one, and a double slash closes the list. "/a/b//"
  // gives "a" and "b" and returns 1; "/a/b" gives the same labels but returns 0, since the text
  // ended first.
  while (g_nChoiceCount < kMaxChoices && *p == '/') {
    ++p;
    const int i = g_nChoiceCount++;
    CSelectItem& it = g_apSelectItem[i];
    size_t wraps = 0;
    while (*p && *p != '/') {
      // A lead byte right before the terminator counts as one byte; taking two would carry p past
      // the end of the string.
      const size_t n = plat::is_sjis_lead(static_cast<unsigned char>(*p)) && p[1] ? 2 : 1;
      // The label field holds 255 bytes; the rest of a longer choice is passed over.
      if (it.label.size() + n <= kMaxChoiceLabel) {
        it.label.append(p, n);
        // With 20 characters a line, full_line is 40 bytes. The 40th byte already adds a second
        // line to the height and the 80th a third, so a label that exactly fills its line reserves
        // one more. A step adds at most two bytes, so it can cross only one such border.
        if (full_line && it.label.size() / full_line > wraps) {
          ++wraps;
          it.height = SatSum(int64_t(it.height) + line);
          for (int k = i + 1; k < kMaxChoices; ++k) g_apSelectItem[k].y = SatSum(int64_t(g_apSelectItem[k].y) + line);
        }
      }
      p += n;
    }
    if (labels) labels->push_back(it.label);
    if (p[0] == '/' && p[1] == '/') {
      complete = 1;
      break;
    }
  }
  return complete;
}

namespace {

// A 32-bit view over the rows of a frame image's pixel block; false when it is too small.
bool frame_view(const CSprite& f, CBuffer* v) {
  if (f.m_sWidth <= 0 || f.m_sHeight <= 0) return false;
  // The product is taken in 64 bits, so large dimensions cannot wrap around and pass the size
  // test. Without it the view could reach past the pixel block.
  if (uint64_t(f.m_sWidth) * uint64_t(f.m_sHeight) * 4 > f.m_Pixels.size()) return false;
  CBuffer::InitView(v, f.m_sWidth, 32, f.m_sHeight, const_cast<uint8_t*>(f.m_Pixels.data()));
  return true;
}

// One label at its item in the given colour (the typewriter prints in g_crText).
void print_label(CMsgWindow* w, int32_t i, uint32_t colour) {
  // This moves the window's text cursor and does not put it back. LayoutChoiceList takes that
  // cursor as the origin of the list, so the layout has to come before any label is printed.
  const CSelectItem& it = g_apSelectItem[i];
  w->m_sCurX = it.x;
  w->m_sCurY = it.y;
  w->m_cColumn = 0;
  w->m_cLine = i;
  const uint32_t saved = g_crText;
  g_crText = colour;
  DrawWindowString(w, it.label.c_str());
  g_crText = saved;
}

// Reads g_nChoiceHover, so it suits drawing the whole list; SelectChoice passes its colours
// directly because it updates the highlight only after drawing.
uint32_t label_colour(int32_t i) { return (g_bChoiceDim && i != g_nChoiceHover) ? kChoiceGrey : g_crText; }

// The item restored from the composition screen, the frame laid over it opaque, the label again.
RECT redraw_item(CMsgWindow* w, int32_t i, uint32_t colour) {
  const RECT r = ChoiceRect(w, i);
  if (r.right <= r.left || r.bottom <= r.top) return r;
  // RestoreScreenRect is given the last column and row, hence the minus 1 on the exclusive edges.
  // Restoring first removes the old glyphs, which would otherwise show around the newly coloured
  // ones.
  RestoreScreenRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, g_pDisplayBits, g_pComposeBits);
  if (w->m_Frame.Shown()) DrawFramePart(w, r, 255);
  print_label(w, i, colour);
  return r;
}

}  // namespace

void DrawFramePart(const CMsgWindow* w, const RECT& rect, int32_t alpha) {
  if (!w || !g_pVsDisplay) return;
  const CSprite& f = w->m_Frame;
  // The frame has its own offset from the window. Source positions below are screen positions
  // minus fx and fy: a frame at x -20 clipped to column 0 is read from its column 20.
  const int32_t fx = SatSum(int64_t(w->m_sX) + f.m_sX), fy = SatSum(int64_t(w->m_sY) + f.m_sY);
  // The part of the rectangle the frame covers, clipped to the screen.
  const int32_t l = std::max({rect.left, fx, 0}), t = std::max({rect.top, fy, 0});
  const int32_t r = std::min({rect.right, SatSum(int64_t(fx) + f.m_sWidth), kVsWidth});
  const int32_t b = std::min({rect.bottom, SatSum(int64_t(fy) + f.m_sHeight), kVsHeight});
  if (r <= l || b <= t) return;
  CBuffer dst;
  VsView(g_pVsDisplay, &dst);
  // Kind 24 is copied outright at alpha 255 and faded below that, while kind 32 is blended even at
  // full alpha. Other kinds draw nothing, nor does a 24 or 32 frame whose pixel block is too
  // small.
  switch (f.m_cKind) {
    case 8:
    case -8:
      BlitImageClipped(&f, l - fx, t - fy, r - l, b - t, l, t, g_pDisplayBits, alpha);
      break;
    case 24: {
      CBuffer src;
      if (!frame_view(f, &src)) break;
      if (alpha >= 255) CopyRect32(&src, &dst, l, t, r - l, b - t, l - fx, t - fy);
      else FadeRect32(&dst, l, t, r - l, b - t, &src, l - fx, t - fy, alpha);
      break;
    }
    case 32: {
      CBuffer src;
      if (frame_view(f, &src)) BlendFadeRect32(&dst, l, t, r - l, b - t, &src, l - fx, t - fy, alpha);
      break;
    }
    default:
      break;
  }
}

void DrawChoiceList(CMsgWindow* w, int src_screen, int present) {
  if (!w) return;
  // A hidden window is brought up before the labels, so that its redraw cannot cover them.
  if (w->m_cState == kWndHidden) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, src_screen, present);
  }
  const int32_t n = std::clamp(g_nChoiceCount, 0, kMaxChoices);
  for (int32_t i = 0; i < n; ++i) print_label(w, i, label_colour(i));
}

void SelectChoice(CMsgWindow* w, int32_t old_index, int32_t new_index, RECT* out) {
  if (!w) return;
  if (w->m_cState == kWndHidden) {
    w->m_cState = kWndShown;
    RedrawMsgWindow(w, kScrCompose, 1);
  }
  const int32_t n = std::clamp(g_nChoiceCount, 0, kMaxChoices);
  CUBitBlt collector;
  // The old item is painted before the new one, so if both indexes are the same, the highlighted
  // colour is what remains.
  if (old_index >= 0 && old_index < n) collector.Add(redraw_item(w, old_index, g_bChoiceDim ? kChoiceGrey : g_crText));
  RECT fresh{};
  if (new_index >= 0 && new_index < n) {
    fresh = redraw_item(w, new_index, g_crText);
    collector.Add(fresh);
  }
  // The index is stored even when it names no choice, such as -1 for no highlight; out then
  // receives an empty rectangle.
  g_nChoiceHover = new_index;
  if (out) *out = fresh;
}
