// Drawing a backlog page on the display screen: the tint over the scene, the frame, the entries
// in their colours, the buttons; and the redraw when the voiced line under the cursor changes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "app/core/display_mode.h"
#include "app/core/present_rect.h"
#include "gfx/virtual_screen.h"
#include "scene/backlog.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/sprite_draw.h"
#include "scene/tone_filter.h"
#include "scene/typewriter.h"
#include "script/symbol.h"

namespace {

// What lies under each button once the tint and the frame are drawn, so that a button drawn
// again in another look sits on the same backdrop.
struct Backdrop {
  RECT rect{};
  std::vector<uint8_t> pixels;
};
std::array<Backdrop, 5> s_backdrops;

int32_t clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The rectangle of a button's first look, right and bottom exclusive; its looks are stacked in three.
RECT button_cell(const CButtonSprite& b) {
  return RECT{b.m_sX, b.m_sY, b.m_sX + b.m_sWidth, b.m_sY + b.m_sHeight / 3};
}

// The part of the rectangle on the screen, or false.
bool on_screen(const RECT& r, RECT* out) {
  out->left = std::max<int32_t>(r.left, 0);
  out->top = std::max<int32_t>(r.top, 0);
  out->right = std::min<int32_t>(r.right, kVsWidth);
  out->bottom = std::min<int32_t>(r.bottom, kVsHeight);
  return out->left < out->right && out->top < out->bottom;
}

void save_rows(const uint8_t* screen, const RECT& r, std::vector<uint8_t>* block) {
  const size_t row_bytes = size_t(r.right - r.left) * 4;
  block->resize(row_bytes * size_t(r.bottom - r.top));
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::copy_n(screen + (size_t(y) * kVsWidth + size_t(r.left)) * 4, row_bytes,
                block->data() + size_t(y - r.top) * row_bytes);
}

void restore_rows(const std::vector<uint8_t>& block, const RECT& r, uint8_t* screen) {
  const size_t row_bytes = size_t(r.right - r.left) * 4;
  for (int32_t y = r.top; y < r.bottom; ++y)
    std::copy_n(block.data() + size_t(y - r.top) * row_bytes, row_bytes,
                screen + (size_t(y) * kVsWidth + size_t(r.left)) * 4);
}

void save_backdrops() {
  for (size_t i = 0; i < s_backdrops.size(); ++i) {
    Backdrop& bd = s_backdrops[i];
    bd.pixels.clear();
    bd.rect = RECT{};
    const CButtonSprite* b = i < g_ppLogButton.size() ? g_ppLogButton[i].get() : nullptr;
    RECT r;
    if (!LogButtonHasImage(b) || !on_screen(button_cell(*b), &r)) continue;
    bd.rect = r;
    save_rows(g_pDisplayBits, r, &bd.pixels);
  }
}

void tint_area(const CMsgWindow& w, const RECT& limit) {
  const int32_t dR = LogTintDelta(w.m_byTintR, w.m_cTint);
  const int32_t dG = LogTintDelta(w.m_byTintG, w.m_cTint);
  const int32_t dB = LogTintDelta(w.m_byTintB, w.m_cTint);
  const int64_t l = int64_t(w.m_sX) + w.m_sAreaX, t = int64_t(w.m_sY) + w.m_sAreaY;
  const int64_t r = l + w.m_sAreaW, b = t + w.m_sAreaH;
  // The area covers exactly its width and height; the filter takes inclusive edges.
  const RECT area{clamp32(std::max<int64_t>(l, limit.left)), clamp32(std::max<int64_t>(t, limit.top)),
                  clamp32(std::min<int64_t>(r, limit.right) - 1), clamp32(std::min<int64_t>(b, limit.bottom) - 1)};
  if (area.left > area.right || area.top > area.bottom) return;
  TintRect(area, g_pDisplayBits, g_pComposeBits, dR, dG, dB);
}

void new_line(CMsgWindow* w) {
  w->m_sCurX = w->m_sHomeX;
  w->m_sCurY = clamp32(int64_t(w->m_sCurY) + w->LineAdvance());
  w->m_cColumn = 0;
  w->m_cLine = clamp32(int64_t(w->m_cLine) + 1);
}

bool is_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// "[name]text": the name and where the text begins; false without a closed bracket.
bool split_speaker(const std::string& text, std::string* name, size_t* body) {
  if (text.empty() || text[0] != '[') return false;
  for (size_t i = 1; i < text.size();) {
    if (text[i] == ']') {
      *name = text.substr(1, i - 1);
      *body = i + 1;
      return true;
    }
    i += is_lead_byte(static_cast<uint8_t>(text[i])) ? 2 : 1;
  }
  return false;
}

void draw_page(POINT cursor) {
  CMsgWindow* w = g_pLogWindow.get();
  if (!w || !g_pVsDisplay || !g_pVsCompose || !IsLogEntry(g_pLogCursor)) return;
  // The newest entry closes the newest page while it is drawn, as it does while paging.
  CLogPageGuard mark;

  tint_area(*w, RECT{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
  if (w->HasFrame())
    DrawSprite(&w->m_Frame, clamp32(int64_t(w->m_sX) + w->m_Frame.m_sX), clamp32(int64_t(w->m_sY) + w->m_Frame.m_sY),
               g_pVsDisplay, 0, 0, 255, 0, 0);
  save_backdrops();
  w->m_cState = kWndShown;
  w->Home();

  const uint32_t text_colour = g_crText, outline = g_crOutline;
  g_nLogHoverEntry = -1;
  int32_t index = 0;
  for (CSymbol* e = g_pLogCursor; e; e = e->next, ++index) {
    g_crOutline = outline & 0xFF000000u;
    g_crText = LogEntryColour(e, cursor);
    if (g_crText == kLogTextHover) g_nLogHoverEntry = index;
    std::string name;
    size_t body = 0;
    if (split_speaker(e->text, &name, &body)) {
      DrawNameLabel(name, w, nullptr, 0, 0);
      new_line(w);
      w->m_cLine = 1;
    }
    DrawWindowString(w, e->text.c_str() + body);
    if (IsLogPageEnd(e)) break;
    const int32_t mode = e->log ? e->log->nScriptMode : 0;
    if (e->text.empty()) {
      new_line(w);
    } else if (mode != 2) {
      new_line(w);
      new_line(w);
    } else if (w->m_cColumn != 0 && !EndsWithNoWait(e->text)) {
      new_line(w);
    }
  }
  g_crText = text_colour;
  g_crOutline = outline;

  for (auto& b : g_ppLogButton) {
    if (!LogButtonHasImage(b.get())) continue;
    if (b->m_nPress != 1) b->m_nPress = 0;
    DrawLogButton(b.get());
  }
  PresentRect(w->m_sX, w->m_sY, w->m_sX, w->m_sY, w->m_sWidth, w->m_sHeight, nullptr);
}

}  // namespace

int32_t LogTintDelta(int32_t channel, int32_t strength) {
  return static_cast<int32_t>(-(int64_t(255 - channel) * strength / 100));
}

bool LogEntryVoiced(const CSymbol* entry) { return entry && entry->log && !entry->log->szVoice.empty(); }

bool LogEntryUnder(const CSymbol* entry, POINT p) {
  if (!entry || !entry->log) return false;
  const CLogEntry& r = *entry->log;
  return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
}

uint32_t LogEntryColour(const CSymbol* entry, POINT cursor) {
  if (!LogEntryVoiced(entry)) return kLogTextPlain;
  return LogEntryUnder(entry, cursor) ? kLogTextHover : kLogTextVoiced;
}

int32_t LogHoverIndex(POINT cursor) {
  if (!IsLogEntry(g_pLogCursor)) return -1;
  int32_t found = -1, index = 0;
  // The last voiced entry under the cursor, as the page drawing finds it.
  for (const CSymbol* e = g_pLogCursor; e; e = e->next, ++index) {
    if (LogEntryVoiced(e) && LogEntryUnder(e, cursor)) found = index;
    if (IsLogPageEnd(e)) break;
  }
  return found;
}

void DrawLogButton(CButtonSprite* b) {
  if (!LogButtonHasImage(b) || !g_pVsDisplay || !g_pVsCompose) return;
  RECT r;
  if (!on_screen(button_cell(*b), &r)) return;
  size_t slot = s_backdrops.size();
  for (size_t i = 0; i < g_ppLogButton.size() && i < s_backdrops.size(); ++i)
    if (g_ppLogButton[i].get() == b) slot = i;
  const Backdrop* bd = slot < s_backdrops.size() ? &s_backdrops[slot] : nullptr;
  const bool saved = bd && !bd->pixels.empty() && bd->rect.left == r.left && bd->rect.top == r.top &&
                     bd->rect.right == r.right && bd->rect.bottom == r.bottom;
  if (saved) {
    restore_rows(bd->pixels, r, g_pDisplayBits);
  } else {
    // Not drawn with a page yet: the scene under it, tinted as the page is.
    VsCopyRect(r.left, r.top, r.right - 1, r.bottom - 1, r.left, r.top, g_pVsCompose, g_pVsDisplay);
    if (g_pLogWindow) tint_area(*g_pLogWindow, r);
  }
  DrawSprite(b, b->m_sX, b->m_sY, g_pVsDisplay, std::clamp<int32_t>(b->m_nPress, 0, 2), 2, 255, 0, 1);
  PresentRect(r);
}

void DrawBacklogPage() {
  POINT cursor{};
  GetCursorGamePos(cursor);
  draw_page(cursor);
}

void UpdateLogLineHover(POINT cursor) {
  if (!IsLogEntry(g_pLogCursor)) return;
  if (LogHoverIndex(cursor) != g_nLogHoverEntry) draw_page(cursor);
}
