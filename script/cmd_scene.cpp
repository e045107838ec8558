/*
 * Carries out the script commands that build and change the scene's sprites, buttons and gauges,
 * the background, the fill colour and the tone. The table commands (btn, spr, gg) make fresh
 * records; property numbers then size, place and style one record, or a whole table for index -1.
 * The on and off commands load graphics into those records, clear them or mark them, so a table
 * must exist before they have anything to work on. Sprite 0 serves as the background throughout.
 * Refused input ends in a debug box or a trace line, or is passed over silently.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "archive/arc.h"
#include "archive/bytes.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/trace.h"
#include "scene/action_queue.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/sprite.h"
#include "scene/sprite_commands.h"
#include "scene/sprite_draw.h"
#include "scene/tone_filter.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/global_data.h"
#include "script/script_state.h"
#include "script/symbol.h"

// The scene object commands. Arguments are counted from 1 as the script gives them; every
// index, count and size is checked against the tables and the limits before it is used.

namespace {

constexpr uint32_t kPendButtonSelect = 0x40;

// The type slot tells what the script passed: 0 for nothing, '%' for an integer, '$' for text.
// Slots count from 0, hence n - 1.
bool given(int n) { return g_anArgType[n - 1] != 0; }
bool is_int(int n) { return g_anArgType[n - 1] == '%'; }
bool is_text(int n) { return g_anArgType[n - 1] == '$'; }
int32_t arg(int n) { return given(n) ? ArgInt(n - 1) : 0; }
// gg and ggon: a value that is not an integer counts as 0.
int32_t int_arg(int n) { return is_int(n) ? ArgInt(n - 1) : 0; }
std::string text(int n) { return is_text(n) ? std::string(ArgText(n - 1)) : std::string(); }

void debug_box(const char* utf8) { ScriptBox(SJ(utf8), SJ("デバッグ")); }

// Positions and sizes are kept in 16 bits. A value out of range stops at the end of it: 40000
// becomes 32767 and does not wrap round to -25536.
int16_t to_int16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Only the upper limit is tested. A zero or negative count passes, and btn and gg then leave an
// empty table; spr asks for at least 1 itself.
bool count_ok(int32_t n, const char* what) {
  if (n <= kMaxTableCount) return true;
  plat::trace("scene-command", std::string(what) + " count " + std::to_string(n) + " refused");
  return false;
}

bool size_ok(int32_t w, int32_t h) { return w > 0 && h > 0 && w <= kMaxMadeSide && h <= kMaxMadeSide; }

// New blocks for `records` records of w x h: refused when all of them together would pass the
// engine's limit on data held at once.
bool blocks_fit(int32_t w, int32_t h, size_t records) {
  // Five bytes a pixel cover a sprite's four of colour and one of alpha, and 1024 the palette: 800
  // x 600 comes to 2,401,024 bytes a record. Buttons get no alpha block here, so for them the sum
  // is an upper bound.
  const uint64_t each = uint64_t(w) * uint64_t(h) * 5 + 1024;
  if (records == 0 || each * records <= kMaxDataSize) return true;
  plat::trace("scene-command", "blocks of " + std::to_string(w) + "x" + std::to_string(h) + " refused");
  return false;
}

// For -1, a table of 10 with `first` at 1 gives 9. A single index counts as 1 even when it lies
// outside the table, because for_each_addressed turns it down later.
template <class T>
size_t addressed_count(const std::vector<std::unique_ptr<T>>& table, int32_t index, size_t first) {
  return index == -1 ? (table.size() > first ? table.size() - first : 0) : 1;
}

// The records addressed by an index, or all of them for -1 (from `first` on); false when the
// index is not in the table.
template <class T, class F>
bool for_each_addressed(std::vector<std::unique_ptr<T>>& table, int32_t index, size_t first, F f) {
  if (index == -1) {
    for (size_t i = first; i < table.size(); ++i) f(*table[i]);
    return true;
  }
  // `first` applies to -1 only: a single index may lie below it, so ch can address sprite 0 by its
  // number. With -1 the call succeeds even on an empty table.
  if (index < 0 || size_t(index) >= table.size()) return false;
  f(*table[size_t(index)]);
  return true;
}

void compose_to_previous() {
  VsCopyScreen(g_pVsCompose, g_pVsPrevious);
}

void background_on(const char* message, bool seen) {
  if (!is_text(1)) {
    debug_box(message);
    return;
  }
  CSprite* bg = SpriteAt(0);
  if (!bg) return;
  const std::string name = text(1);
  // Asked before LoadGraphic, since what matters is whether the picture about to be replaced is
  // animated.
  if (IsSpriteAnimated(0)) compose_to_previous();
  LoadGraphic(bg, name, 0, g_pArcGrp, 1, 1);
  bg->m_sX = to_int16(arg(2));
  bg->m_sY = to_int16(arg(3));
  // A picture cancels the colour set by fill; fill in turn takes the background away before it
  // sets its colour.
  g_crFill = 0;
  if (!seen) return;
  // The galleries unlock a picture by a global variable of its name.
  if (CSymbol* v = SymFind(g_pGlobalVarList, name)) {
    // The name may already belong to a variable of another type, so it is made an integer before
    // the 1 is stored. Showing the same picture again merely stores 1 once more.
    if (v->type != '%') v->Retype('%');
    v->nValue = 1;
  } else {
    SymAppendInt(name, g_pGlobalVarList, 1);
  }
  // Written with the other globals of this run of steps, at the next pump pass.
  RequestGlobalDataSave();
}

// Pixels, palette and position stay as they are; only name, cell and caption are reset. Cell 3
// lies past the cell 0 that btnset and btnon select.
void clear_button(CButtonSprite& b) {
  b.m_szName.clear();
  b.m_cCell = 3;
  b.m_szCaption.clear();
}

}  // namespace

// With property 1 or 2 the first argument is a button index and existing buttons are sized or
// moved. With any other property, or none, it is a count and the whole table is rebuilt.
void CmdBtn() {
  const int32_t prop = given(2) ? arg(2) : 0;
  if (prop == 1 || prop == 2) {
    const int32_t a = arg(3), b = arg(4);
    // Checked before any record is touched, so a refused size changes no button. A position needs
    // no check because to_int16 bounds it.
    if (prop == 1 && (!size_ok(a, b) || !blocks_fit(a, b, addressed_count(g_ppButton, arg(1), 0)))) {
      plat::trace("scene-command", "btn size refused");
      return;
    }
    bool ok = for_each_addressed(g_ppButton, arg(1), 0, [&](CButtonSprite& s) {
      if (prop == 1) {
        s.m_Pixels.assign(size_t(a) * size_t(b) * 4, 0);
        s.m_Palette.assign(1024, 0);
      } else {
        s.m_sX = to_int16(a);
        s.m_sY = to_int16(b);
      }
    });
    if (!ok) debug_box("btn コマンドのボタン番号指定が間違っています。");
    return;
  }
  const int32_t n = arg(1);
  if (!count_ok(n, "btn")) return;
  // The old records are freed here, so no pointer to a button may be kept across this command.
  g_ppButton.clear();
  for (int32_t i = 0; i < n; ++i) g_ppButton.push_back(MakeTableButton());
}

void CmdSpr() {
  const int32_t n = arg(1);
  // A count below 1 is ignored, so this command cannot leave the table without the sprite 0 that
  // the background commands need.
  if (n < 1 || !count_ok(n, "spr")) return;
  g_ppSprite.clear();
  for (int32_t i = 0; i < n; ++i) g_ppSprite.push_back(MakeTableSprite());
  // The old sprites are gone by now. Code that noted an earlier serial can tell from the change
  // that its sprite pointers are stale.
  ++g_nSpriteTableSerial;
}

// Index -1 stands for the sprites from 1 on and spares the background. A property number without a
// case changes nothing, but a bad index is still reported.
void CmdCh() {
  const int32_t index = arg(1), prop = arg(2), a = arg(3), b = arg(4);
  if (prop == 1 && (!size_ok(a, b) || !blocks_fit(a, b, addressed_count(g_ppSprite, index, 1)))) {
    plat::trace("scene-command", "ch size refused");
    return;
  }
  const bool all = index == -1;
  bool ok = for_each_addressed(g_ppSprite, index, 1, [&](CSprite& s) {
    switch (prop) {
      case 1:
        // The blocks are replaced by zeroed ones, so the picture the sprite held is lost.
        s.m_Palette.assign(1024, 0);
        s.m_Pixels.assign(size_t(a) * size_t(b) * 4, 0);
        s.m_Alpha.assign(size_t(a) * size_t(b), 0);
        break;
      case 2:
        s.m_sX = to_int16(a);
        s.m_sY = to_int16(b);
        break;
      case 4: s.m_cSystem = static_cast<int8_t>(a >= 0 && a <= 3 ? a : 0); break;
      // The upper limit depends on the addressing: a value of 4 is stored for a single sprite, but
      // becomes 0 when all are set through -1.
      case 5: s.m_cBlend = static_cast<int8_t>(a >= 0 && a <= (all ? 3 : 5) ? a : 0); break;
      case 6: s.m_cAnchor = static_cast<int8_t>(a == 1 || a == 2 ? a : 0); break;
      default: break;
    }
  });
  if (!ok) debug_box("ch コマンドのスプライト指定が間違っています。");
}

// The first argument is not read; property and values sit in the same places as for btn and ch.
// One record is sized at most, so limiting its sides is enough.
void CmdBg() {
  CSprite* bg = SpriteAt(0);
  if (!bg) return;
  const int32_t prop = arg(2), a = arg(3), b = arg(4);
  if (prop == 1) {
    if (!size_ok(a, b)) {
      plat::trace("scene-command", "bg size refused");
      return;
    }
    bg->m_Pixels.assign(size_t(a) * size_t(b) * 4, 0);
    bg->m_Palette.assign(1024, 0);
  } else if (prop == 2) {
    bg->m_sX = to_int16(a);
    bg->m_sY = to_int16(b);
  }
}

void CmdGg() {
  const int32_t index = int_arg(1), prop = int_arg(2), a = int_arg(3), b = int_arg(4);
  // A missing second argument reads as 0 and so lands here, where the first argument is a count:
  // gg 5 makes five new gauges.
  if (prop < 1 || prop > 8) {
    if (!count_ok(index, "gg")) return;
    g_ppGauge.clear();
    for (int32_t i = 0; i < index; ++i) g_ppGauge.push_back(std::make_unique<CGauge>());
    return;
  }
  bool ok = for_each_addressed(g_ppGauge, index, 0, [&](CGauge& g) {
    switch (prop) {
      case 1: g.m_sWidth = to_int16(a), g.m_sHeight = to_int16(b); break;
      case 2: g.m_sX = to_int16(a), g.m_sY = to_int16(b); break;
      case 3: g.m_cTrans = static_cast<int8_t>(std::clamp(a, -100, 100)); break;
      case 4: g.m_sMax = to_int16(a); break;
      case 5: g.m_sDir = to_int16(a); break;
      case 6:
        // The colour comes as one number with red on top: 0xFF8000 gives red 255, green 128 and
        // blue 0.
        g.m_byRed = uint8_t(uint32_t(a) >> 16);
        g.m_byGreen = uint8_t(uint32_t(a) >> 8);
        g.m_byBlue = uint8_t(a);
        break;
      case 7: g.m_sValue = to_int16(a); break;
      // A percentage of the maximum: 50 with a maximum of 200 stores 100. The maximum has to be
      // set first, as changing it later does not rescale the value.
      case 8: g.m_sValue = to_int16(int64_t(a) * g.m_sMax / 100); break;
    }
  });
  if (!ok) debug_box("gg コマンドのゲージ番号指定が間違っています。");
}

void CmdFill() {
  const int32_t r = arg(1), g = arg(2), b = arg(3);
  CmdBgOff();
  // Each channel keeps its low 8 bits, so 256 counts as 0. The values 255, 128, 0 pack to
  // 0xFF8000.
  g_crFill = (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

void CmdMono() {
  // The script counts from -1, which becomes type 0: it is stored but no tone is applied. The sum
  // is unsigned so that the largest integer wraps without signed overflow.
  const int32_t type = int32_t(uint32_t(arg(1)) + 1u);
  g_nToneType = type;
  if (type != 0) ApplyToneAll(type);
}

void CmdChOn() {
  if (!is_text(2)) {
    debug_box("chonコマンドに不正な引数が渡されました。");
    return;
  }
  ShowCharSprite(arg(1), text(2), arg(3), arg(4), arg(5), arg(6));
}

void CmdChOff() { HideSprites(arg(1)); }

void CmdBgOn() { background_on("bgonコマンドに不正な引数が渡されました。", false); }

void CmdCgOn() { background_on("cgonコマンドに不正な引数が渡されました。", true); }

void CmdBgOff() {
  // Both tests and the copy come before the name is cleared, while the background is still in
  // place. Its pixels and position are kept.
  if (IsSpriteAnimated(-3) || IsSpriteAnimated(-4)) compose_to_previous();
  if (CSprite* bg = SpriteAt(0)) bg->m_szName.clear();
}

void CmdBtnSet() {
  if (!is_int(1)) {
    debug_box("btnsetコマンドの第1引数に不正な値が渡されました。");
    return;
  }
  const int32_t index = arg(1);
  if (!is_text(2)) {
    debug_box("btnsetコマンドの第2引数に不正な値が渡されました。");
    return;
  }
  CButtonSprite* b = ButtonAt(index);
  if (!b) {
    debug_box("btn コマンドのボタン番号指定が間違っています。");
    return;
  }
  // A bad value further on is reported and the index stands in for it.
  auto int_or_index = [&](int n, const char* message) {
    if (is_int(n)) return arg(n);
    debug_box(message);
    return index;
  };
  // A missing x or y counts as bad too: button 4 without an x shows the box and goes to x 4. The
  // caption offsets below may be left out and are then 0.
  const int32_t x = int_or_index(3, "btnsetコマンドの第3引数に不正な値が渡されました。");
  const int32_t y = int_or_index(4, "btnsetコマンドの第3引数に不正な値が渡されました。");
  LoadGraphic(b, text(2), 3, g_pArcGrp, 0, 0);
  b->m_sX = to_int16(x);
  b->m_sY = to_int16(y);
  b->m_cCellsM1 = 2;
  b->m_cCell = 0;
  // Without a caption argument, or with an empty one, this command leaves the button's caption
  // alone; btnreset and btnoff are what clear it.
  if (!given(5) || (is_text(5) && text(5).empty())) return;
  if (!is_text(5)) {
    debug_box("btnsetコマンドの第4引数に不正な値が渡されました。");
    return;
  }
  const int32_t cx = given(6) ? int_or_index(6, "btnsetコマンドの第5引数に不正な値が渡されました。") : 0;
  const int32_t cy = given(7) ? int_or_index(7, "btnsetコマンドの第6引数に不正な値が渡されました。") : 0;
  b->m_szCaption = text(5);
  b->m_sCapX = to_int16(cx);
  b->m_sCapY = to_int16(cy);
}

void CmdBtnReset() {
  if (!is_int(1)) {
    debug_box("btnresetコマンドに不正な値が渡されました。");
    return;
  }
  const int32_t index = arg(1);
  for_each_addressed(g_ppButton, index, 0, clear_button);
  // Only a reset of the whole table also undoes the value set by rbtn. A reset of one button
  // leaves it.
  if (index == -1 && g_App.m_pQorBase) g_App.m_pQorBase->m_nRbtn = -1;
}

void CmdBtnOn() {
  for_each_addressed(g_ppButton, arg(1), 0, [](CButtonSprite& b) {
    if (b.Shown()) b.m_cCell = 0;
  });
}

void CmdBtnOff() {
  // Drawing the sprites again wipes the buttons off the picture.
  if (g_pVsCompose) {
    // The background goes first and the others follow in table order, so a later sprite covers an
    // earlier one.
    if (CSprite* bg = SpriteAt(0); bg && bg->Shown())
      DrawSprite(bg, bg->m_sX, bg->m_sY, g_pVsCompose, bg->m_cCell, bg->m_cCellsM1, 255, 1, 1);
    for (size_t i = 1; i < g_ppSprite.size(); ++i) {
      CSprite* s = g_ppSprite[i].get();
      if (s->Shown()) DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
    }
  }
  // Only the addressed buttons are cleared, although the redraw above goes over all shown sprites.
  for_each_addressed(g_ppButton, arg(1), 0, clear_button);
}

void CmdBtnEnable() {
  // The command acts when its argument is missing or 0; any other value makes it do nothing.
  if (given(1) && arg(1) != 0) return;
  g_nPendState = kPendButtonSelect;
  if (g_nMsgMode != 0) g_nMsgMode = 1;
}

void CmdBtnDisable() { g_nPendState = 0; }

void CmdRbtn() {
  if (g_App.m_pQorBase) g_App.m_pQorBase->m_nRbtn = arg(1);
}

void CmdGgOn() {
  const int32_t index = int_arg(1), ms = int_arg(2);
  CGauge* g = GaugeAt(index);
  if (!g) {
    debug_box("gg コマンドのゲージ番号指定が間違っています。");
    return;
  }
  if (g->m_sDir > 3) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "ゲージ番号%dのゲージに設定された方向が不正です。", index);
    debug_box(buf);
    return;
  }
  // Directions 1 to 3 pass the check above without a report and end here, with nothing drawn and
  // the gauge not marked as shown.
  if (g->m_sDir != 0) return;
  const int32_t x = g->m_sX, y = g->m_sY, w = g->m_sWidth, h = g->m_sHeight;
  // Right and bottom are inclusive, hence the - 1: x 10 and width 100 cover columns 10 to 109.
  if (g_pVsCompose && g_pVsDisplay) VsCopyRect(x, y, x + w - 1, y + h - 1, x, y, g_pVsCompose, g_pVsDisplay);
  // With a time given, the bar is left to the queued action; without one it is drawn at once. The
  // gauge is marked as shown either way.
  if (ms != 0) {
    SetSceneAction(76, x, y, w, h, ms);
  } else {
    DrawGaugeBar(*g);
  }
  g->m_byShown = 1;
}

void DrawGaugeBar(const CGauge& g) {
  // An empty maximum draws no bar; the rows the bar reaches off the screen are left out.
  if (!g_pVsCompose || g.m_sMax == 0) return;
  const int32_t x = g.m_sX, y = g.m_sY;
  // Width 200 and value 30 of a maximum of 120 give a length of 50, so a bar at x 10 ends at
  // column 59.
  const int64_t len = int64_t(g.m_sWidth) * g.m_sValue / g.m_sMax;
  const RECT rc{x, y, int32_t(std::clamp<int64_t>(x + len - 1, INT32_MIN, INT32_MAX)), y + g.m_sHeight + 1};
  // The compose pixels are passed twice, so the bar is mixed with the picture already there. The
  // colour is split in this call: red comes before the transparency, green and blue come last.
  FillOrBlendRect(rc, g.m_byRed, g.m_cTrans, g_pVsCompose->m_pcBits, g_pVsCompose->m_pcBits, g.m_byGreen, g.m_byBlue);
}

void CmdGgOff() {
  if (!for_each_addressed(g_ppGauge, int_arg(1), 0, [](CGauge& g) { g.m_byShown = 0; }))
    debug_box("ggoff コマンドのゲージ番号指定が間違っています。");
}

void CmdBmp() {
  if (!is_text(1)) {
    debug_box("bmpコマンドに不正な引数が渡されました。");
    return;
  }
  ExportGraphic(text(1), g_pArcGrp);
}
