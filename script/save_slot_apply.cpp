// A slot's record checked against the running game, then put in place of it: the scene reset,
// the lists, the tables and their images, the script at its saved line, the picture composed
// again and cross-faded in, the sounds played again.
#include <algorithm>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/window.h"
#include "archive/arc.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/window.h"
#include "scene/action_queue.h"
#include "scene/backlog.h"
#include "scene/choice.h"
#include "scene/compose.h"
#include "scene/graphics_loader.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/tone_filter.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/read_data.h"
#include "script/save_slot.h"
#include "script/saved_game.h"
#include "script/script_state.h"
#include "script/text_line.h"
#include "script/text_ops.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

namespace {

constexpr int32_t kAfterLoadAction = 80;
constexpr int32_t kAfterLoadMs = 500;
constexpr size_t kMaxCaption = 255;

int16_t Int16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
int8_t Int8(int32_t v) { return static_cast<int8_t>(std::clamp(v, -128, 127)); }
int32_t Coord(int32_t v) { return std::clamp(v, -32768, 32767); }

bool KnownWaitState(uint32_t s) {
  for (uint32_t k : {0u, PND_EFFECT, PND_TIMER, PND_CLICK, PND_PROMPT, PND_FPROMPT, PND_SLCT, PND_BTNSLCT, PND_MSGOUT,
                     PND_MOVIE, PND_FADE})
    if (s == k) return true;
  return false;
}

// The saved variables' text variable of a name, as the loaded game will find it.
TextVarFn SavedTextVars(const SavedGame& g) {
  return [&g](const std::string& name) -> const std::string* {
    for (const SavedVar& v : g.vars)
      if (v.name == name) return v.type == '$' ? &v.text : nullptr;
    return nullptr;
  };
}

// The line the typewriter goes on from after the load: the saved line prepared again, or the
// page text when that differs.
std::string RebuiltLine(const std::string& line_text, const std::string& page, const TextVarFn& lookup,
                        std::string* speaker) {
  std::string buf = PreparedStoredText(line_text, lookup, speaker);
  if (!buf.empty() && !EqualsNoCase(buf, page)) buf = page;
  return buf;
}

void RebuildRecords(CSymList& list, const std::vector<SavedVar>& from) {
  list.Clear();
  for (const SavedVar& v : from) {
    CSymbol* r = SymAppend(v.name, list, v.type);
    if (v.type == '%') {
      r->nValue = static_cast<int32_t>(v.word);
    } else if (v.type == '!') {
      std::memcpy(&r->fValue, &v.word, 4);
    } else if (v.type == '$') {
      r->text = v.text;
    } else {
      RebuildRecords(r->Nested(), v.elements);
    }
  }
}

void RebuildStack(const std::vector<SavedFrame>& frames) {
  CSymList& stack = g_RootContext.m_pCallStack;
  stack.Clear();
  for (const SavedFrame& f : frames) {
    if (f.name == "jsb") {
      CSymbol* r = SymAppend("jsb", stack, '*');
      SymAppendText("jsb", r->Nested(), f.label);
      SymAppendInt("jsb", r->Nested(), f.line);
    } else if (f.name == "gsb") {
      CSymbol* r = SymAppend("gsb", stack, '*');
      SymAppendText("gsb", r->Nested(), f.file);
      SymAppendText("gsb", r->Nested(), f.label);
      SymAppendInt("gsb", r->Nested(), f.line);
      SymAppendText("gsb", r->Nested(), f.local);
    } else {
      SymAppendInt(f.name, stack, f.name == "wh" ? f.line : 0);
    }
  }
}

void RestoreWindow(CMsgWindow& w, const SavedWindow& s) {
  w.m_sX = Coord(s.x);
  w.m_sY = Coord(s.y);
  w.m_sWidth = Coord(s.width);
  w.m_sHeight = Coord(s.height);
  w.m_cTint = Coord(s.tint);
  w.m_sAreaX = Coord(s.area_x);
  w.m_sAreaY = Coord(s.area_y);
  w.m_sAreaW = Coord(s.area_w);
  w.m_sAreaH = Coord(s.area_h);
  w.m_byTintR = uint8_t(s.tint_word >> 24);
  w.m_byTintG = uint8_t(s.tint_word >> 16);
  w.m_byTintB = uint8_t(s.tint_word >> 8);
  w.m_byUnused = uint8_t(s.tint_word);
  w.m_cOpacity = g_nWindowOpacity;
  w.m_sHomeX = Coord(s.home_x);
  w.m_sHomeY = Coord(s.home_y);
  w.m_cLineSpacing = Coord(s.line_spacing);
  w.m_cCharSpacing = Coord(s.char_spacing);
  w.m_cLinesPerPage = Coord(s.lines_per_page);
  w.m_cCharsPerLine = Coord(s.chars_per_line);
  if (!s.has_frame) {
    ClearSpriteImage(&w.m_Frame);
  } else if (s.frame.empty()) {
    w.m_Frame.m_szName.clear();
  } else {
    LoadWindowFrame(&w.m_Frame, s.frame);
    w.m_Frame.m_sX = Int16(s.frame_x);
    w.m_Frame.m_sY = Int16(s.frame_y);
    w.m_Frame.m_cCellsM1 = 0;
    w.m_Frame.m_cCell = 0;
  }
  auto icon = [](CSprite& spr, const std::string& name, int32_t x, int32_t y, int32_t cells_m1) {
    if (name.empty()) spr.m_szName.clear();
    else LoadWaitIcon(&spr, name);
    spr.m_sX = Int16(x);
    spr.m_sY = Int16(y);
    spr.m_cCellsM1 = static_cast<int8_t>(std::clamp(cells_m1, 0, 127));
    spr.m_cCell = 0;
  };
  if (s.has_page_icon) {
    icon(w.m_PageIcon, s.page_icon, s.page_x, s.page_y, s.page_cells_m1);
    w.m_nPageIconMode = s.page_mode;
  }
  if (s.has_line_icon) icon(w.m_LineIcon, s.line_icon, s.line_x, s.line_y, s.line_cells_m1);
  if (!s.has_buttons) return;
  w.m_Buttons.clear();
  for (const SavedWindowButton& b : s.buttons) {
    std::unique_ptr<CButtonSprite> made;
    if (!b.image.empty()) made = MakeWindowButton(b.image, b.command, b.x, b.y, b.indicator, b.ix, b.iy);
    if (!made) {
      // An empty button keeps the next entry's place.
      made = std::make_unique<CButtonSprite>();
      made->m_cCellsM1 = 2;
    }
    w.m_Buttons.push_back(std::move(made));
  }
}

// An image the game no longer has leaves the entry unshown (after the loader's box): the picture
// of the game that was running must not stay in the one loaded.
void RestoreSprite(CSprite& spr, const SavedSprite& s) {
  if (s.name.empty() || !LoadGraphic(&spr, s.name, 0, g_pArcGrp, 1, 1)) spr.m_szName.clear();
  spr.m_sX = Int16(s.x);
  spr.m_sY = Int16(s.y);
  spr.m_cCellsM1 = Int8(s.cells_m1);
  spr.m_cCell = Int8(s.cell);
  spr.m_cSystem = Int8(s.system);
  spr.m_cBlend = Int8(s.blend);
  spr.m_cAnchor = Int8(s.anchor);
  spr.m_wCurSeq = static_cast<uint16_t>(std::clamp(s.sequence, 0, 65535));
}

void RestoreScriptButton(CButtonSprite& b, const SavedScriptButton& s) {
  if (s.image.empty() || !LoadGraphic(&b, s.image, 3, g_pArcGrp, 0, 0)) b.m_szName.clear();
  b.m_sX = Int16(s.x);
  b.m_sY = Int16(s.y);
  b.m_cCellsM1 = 2;
  b.m_cCell = 0;
  b.m_szCaption = s.caption;
  b.m_sCapX = Int16(s.cap_x);
  b.m_sCapY = Int16(s.cap_y);
}

void RestoreGauge(CGauge& g, const SavedGauge& s) {
  g.m_byRed = uint8_t(s.colour >> 24);
  g.m_byGreen = uint8_t(s.colour >> 16);
  g.m_byBlue = uint8_t(s.colour >> 8);
  g.m_sX = Int16(s.x);
  g.m_sY = Int16(s.y);
  g.m_sWidth = Int16(s.width);
  g.m_sHeight = Int16(s.height);
  g.m_cTrans = static_cast<int8_t>(std::clamp(s.trans, -100, 100));
  g.m_byShown = static_cast<uint8_t>(std::clamp(s.shown, 0, 255));
  g.m_sDir = Int16(s.dir);
  g.m_sMax = Int16(s.max);
  g.m_sValue = Int16(s.value);
}

// The scene drawn into the composition screen from the restored tables.
void RedrawRestoredScene() {
  if (!g_pVsCompose) return;
  VsFill(g_pVsCompose, RgbToColorref(g_crFill));
  if (CSprite* bg = SpriteAt(0); bg && bg->Shown())
    DrawSprite(bg, bg->m_sX, bg->m_sY, g_pVsCompose, bg->m_cCell, bg->m_cCellsM1, 255, 0, 0);
  for (auto& p : g_ppButton) {
    CButtonSprite& b = *p;
    b.m_cCell = 3;
    if (!b.Shown()) continue;
    b.m_cCell = 0;
    DrawSprite(&b, b.m_sX, b.m_sY, g_pVsCompose, 0, 2, 255, 0, 0);
    DrawButtonCaption(b, g_pVsCompose);
  }
  for (auto& p : g_ppGauge) {
    const CGauge& g = *p;
    if (!g.m_byShown) continue;
    if (g.m_sDir == 0) DrawGaugeBar(g);
    else if (g.m_sDir < 0 || g.m_sDir > 3) ScriptBox(SJ("ゲージに設定された方向が不正です。"), SJ("デバッグ"));
  }
  for (size_t i = 1; i < g_ppSprite.size(); ++i)
    if (CSprite* s = g_ppSprite[i].get(); s->Shown())
      DrawSprite(s, s->m_sX, s->m_sY, g_pVsCompose, s->m_cCell, s->m_cCellsM1, 255, 0, 0);
}

// A table takes the slot's size: the game loaded has the windows, sprites, buttons and gauges it
// was saved with, whatever the running game's script has made so far. A table of the same size
// keeps its records, as the original's loader wrote into them.
template <class T, class Make>
void SizeTable(std::vector<std::unique_ptr<T>>& table, size_t n, Make make) {
  if (table.size() == n) return;
  table.clear();
  for (size_t i = 0; i < n; ++i) table.push_back(make());
}

}  // namespace

SlotCheck CheckSavedGame(const SavedGame& g, std::string* why) {
  auto refuse = [why](SlotCheck c, const char* reason) {
    if (why) *why = reason;
    return c;
  };
  if (g.cur_window < -1 || g.cur_window >= static_cast<int64_t>(g.windows.size()))
    return refuse(SlotCheck::kDamaged, "the current window is not in the window table");
  for (size_t n : {g.sprites.size(), g.buttons.size(), g.gauges.size()})
    if (n > size_t(kMaxTableCount)) return refuse(SlotCheck::kDamaged, "a table larger than the script could make");
  if (!KnownWaitState(g.pend_state)) return refuse(SlotCheck::kDamaged, "the wait state is not one the script waits in");
  const TextVarFn vars = SavedTextVars(g);
  ScriptProbe probe;
  if (!ProbeScript(g.file, g.line, vars, probe)) return refuse(SlotCheck::kMissingScript, "the saved script is missing");
  if (!probe.labels.count(g.label)) return refuse(SlotCheck::kMissingScript, "the saved label is not in the script");
  if (g.line < 1 || g.line > probe.lines) return refuse(SlotCheck::kMissingScript, "the saved line is not in the script");
  // The cursor lies in the line it was saved in: the line buffer then held the shown text, the
  // page or the line prepared again.
  const size_t line_len = RebuiltLine(probe.line_text, g.page_text, vars, nullptr).size();
  const size_t bound = std::max({line_len, g.page_text.size(), g.shown_text.size()});
  if (g.cursor < 0 || static_cast<size_t>(g.cursor) > bound)
    return refuse(SlotCheck::kDamaged, "the cursor lies past the saved line");
  return SlotCheck::kSound;
}

void ApplySavedGame(const SavedGame& g, int slot) {
  CQorBase* q = g_App.m_pQorBase;
  CScriptContext& root = g_RootContext;

  ResetSceneAfterLoad();
  for (int ch = 0; ch < kSoundChannels; ++ch) StopSoundChannel(ch);
  g_nMsgMode = MSG_NORMAL;
  // The game loaded goes on in its own script, not in a macro of the one it replaces.
  EndMacroChain();

  g_szMemo = g.title;
  g_szSaveComment = g.comment;
  root.m_szFile = g.file;
  g_szLabel = g.label;
  g_pszPageText = g.page_text.substr(0, SjisPrefix(g.page_text.c_str(), g.page_text.size(), kMaxPageText));
  g_pszLineBuf = g.shown_text;
  root.m_pszText = root.m_pszCursor = g_pszLineBuf.c_str();
  g_nBgmMode = g.bgm_mode;
  g_nBgmHold = g.bgm_hold;
  g_szBgmName = g.bgm_name;
  g_nSeMode = g.se_mode;
  g_szSeName = g.se_name;
  g_nEnvMode = g.env_mode;
  g_szEnvName = g.env_name;
  g_nToneType = g.tone;
  g_nCurMsgWindow = g.cur_window;
  g_nScriptMode = g.script_mode;

  RebuildStack(g.stack);
  RebuildRecords(root.m_pVars, g.vars);
  RebuildRecords(g_pConstList, g.consts);

  g_nChoiceCount = std::min<int32_t>(g.choice_count, static_cast<int32_t>(g.choices.size()));
  for (int32_t i = 0; i < g_nChoiceCount; ++i) {
    const SavedChoice& c = g.choices[size_t(i)];
    CSelectItem& item = g_apSelectItem[i];
    item.x = c.x;
    item.y = c.y;
    item.width = c.width;
    item.height = c.height;
    item.label = c.label.substr(0, SjisPrefix(c.label.c_str(), c.label.size(), kMaxChoiceLabel));
  }

  SizeTable(g_ppMsgWindow, g.windows.size(), [] { return std::make_unique<CMsgWindow>(); });
  for (size_t i = 0; i < g.windows.size(); ++i) RestoreWindow(*g_ppMsgWindow[i], g.windows[i]);
  if (g_ppSprite.size() != g.sprites.size()) ++g_nSpriteTableSerial;
  SizeTable(g_ppSprite, g.sprites.size(), MakeTableSprite);
  for (size_t i = 0; i < g.sprites.size(); ++i) RestoreSprite(*g_ppSprite[i], g.sprites[i]);
  if (q) {
    q->m_nRasterState = g.raster_state;
    q->m_nRasterKind = g.raster_kind;
    q->m_bReadal = g.readal;
    q->m_nRbtn = g.rbtn;
  }
  g_crFill = g.fill;
  // The weather particles and the overlay are not part of this build; their words are read and
  // left unused.
  SizeTable(g_ppButton, g.buttons.size(), MakeTableButton);
  for (size_t i = 0; i < g.buttons.size(); ++i) RestoreScriptButton(*g_ppButton[i], g.buttons[i]);
  SizeTable(g_ppGauge, g.gauges.size(), [] { return std::make_unique<CGauge>(); });
  for (size_t i = 0; i < g.gauges.size(); ++i) RestoreGauge(*g_ppGauge[i], g.gauges[i]);

  LoadScript(g.file, g.label.c_str());
  if (q) q->m_bFillPending = 0;
  g_szLocalLabel = g.local;
  SaveReadData();

  RedrawRestoredScene();

  g_pLogList.Clear();
  g_nLogLine = 0;
  g_pLogCursor = nullptr;
  g_szVoiceName = g.voice;
  AppendBacklog(g_nScriptMode == 2 ? g.shown_text : g_pszPageText);

  PositionOnLine(root, g.line);
  const std::string line_text = root.m_pLine ? root.m_pLine->text : std::string();
  PreprocessMessageText(line_text);
  if (!g_pszLineBuf.empty() && !EqualsNoCase(g_pszLineBuf, g_pszPageText)) g_pszLineBuf = g_pszPageText;
  // The text typed so far is on the page already: typing goes on from the cursor, and a redraw
  // of the page does not print that part a second time.
  const size_t cursor = std::min<size_t>(static_cast<size_t>(g.cursor), g_pszLineBuf.size());
  root.m_pszText = root.m_pszCursor = g_pszLineBuf.c_str() + cursor;

  SetAutoDeadline(static_cast<int32_t>(g_pszPageText.size() / 2));

  DrawSprites();
  if (slot == kQuickSaveSlot && g_pVsDisplay && g_pVsPrevious) VsCopyScreen(g_pVsDisplay, g_pVsPrevious);
  SetSceneAction(kAfterLoadAction, 0, 0, 1280, 720, kAfterLoadMs, static_cast<int32_t>(plat::time_ms()),
                 static_cast<int32_t>(g.pend_state), g.text_inline);
  g_nPendState = PND_EFFECT;
  if (g_nScriptMode == 0 && q) q->m_bSaveEnabled = q->m_bLoadEnabled = 1;

  std::string caption = g_szCaption;
  if (!g_szMemo.empty()) caption += std::string(" \x81\x7C ") + g_szMemo;
  CutOnCharBoundary(caption, kMaxCaption);
  plat::set_window_text(g_hWnd, caption);
  g_pfnSceneStep = SceneFrameCallback;

  if (!g.bgm_name.empty()) {
    g_nBgmMode = g.bgm_mode;
    PlaySoundFile(g.bgm_mode == 2 ? 0 : 1, g_szBgmName, "bgm", 0);
  }
  if (!g.env_name.empty() && g.env_mode == 2) PlaySoundFile(0, g_szEnvName, "env", 0);
}
