// The running game gathered into a slot's record: the script position and its lists, the text
// on the page, the sounds, and the scene's tables as the slot file keeps them.
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "scene/choice.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/tone_filter.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/save_slot.h"
#include "script/saved_game.h"
#include "script/script_state.h"
#include "sound/sound_request.h"

namespace {

// Where a pointer lies in the line buffer (0 when it lies elsewhere).
size_t LineBufOffset(const char* p) {
  // The end of the buffer counts as inside, so a pointer at the closing NUL of a 10-byte line
  // gives 10. A result of 0 is ambiguous: it stands for the line's start as well as for a null or
  // foreign pointer.
  const char* b = g_pszLineBuf.c_str();
  return p && p >= b && p <= b + g_pszLineBuf.size() ? static_cast<size_t>(p - b) : 0;
}

// The type character decides which one field is filled: word for '%' and '!', text for '$',
// elements for a container. The others keep their defaults.
SavedVar GatherRecord(const CSymbol& s) {
  SavedVar v;
  v.name = s.name;
  v.type = s.type;
  if (s.type == '%') {
    v.word = static_cast<uint32_t>(s.nValue);
  } else if (s.type == '!') {
    // The four bytes are copied as they are, since a cast to an integer would turn 1.5 into 1.
    std::memcpy(&v.word, &s.fValue, 4);
  } else if (s.type == '$') {
    v.text = s.text;
  } else if (s.list) {
    // Only scalar elements are taken, so the recursion goes one level deep. ReadRecord likewise
    // refuses a '*' inside a container.
    for (const CSymbol* e = s.list->Head(); e; e = e->next)
      if (e->type == '%' || e->type == '!' || e->type == '$') v.elements.push_back(GatherRecord(*e));
  }
  return v;
}

// Unlike the elements of a container, records at this level may be '*'. Other types are skipped,
// because the reader fails on a type word outside these four.
void GatherRecords(const CSymList& list, std::vector<SavedVar>& out) {
  for (const CSymbol* s = list.Head(); s; s = s->next)
    if (s->type == '%' || s->type == '!' || s->type == '$' || s->type == '*') out.push_back(GatherRecord(*s));
}

// The n-th record of a frame's list (0 first), or null.
const CSymbol* Nth(const CSymbol& frame, int n) {
  // A list shorter than n ends in null, which TextOf and IntOf turn into an empty text and 0, so
  // an incomplete frame is still saved.
  const CSymbol* r = frame.list ? frame.list->Head() : nullptr;
  for (; r && n > 0; --n) r = r->next;
  return r;
}
std::string TextOf(const CSymbol* r) { return r ? r->text : std::string(); }
int32_t IntOf(const CSymbol* r) { return r ? r->nValue : 0; }

SavedWindow GatherWindow(const CMsgWindow& w) {
  SavedWindow s;
  s.x = w.m_sX;
  s.y = w.m_sY;
  s.width = w.m_sWidth;
  s.height = w.m_sHeight;
  s.tint = w.m_cTint;
  s.area_x = w.m_sAreaX;
  s.area_y = w.m_sAreaY;
  s.area_w = w.m_sAreaW;
  s.area_h = w.m_sAreaH;
  // Red goes in the top byte: 0x12, 0x34, 0x56 with a last byte of 0 give 0x12345600. The casts
  // keep the shift by 24 out of signed int.
  s.tint_word = (uint32_t(w.m_byTintR) << 24) | (uint32_t(w.m_byTintG) << 16) | (uint32_t(w.m_byTintB) << 8) |
                w.m_byUnused;
  s.opacity = w.m_cOpacity;
  s.home_x = w.m_sHomeX;
  s.home_y = w.m_sHomeY;
  s.line_spacing = w.m_cLineSpacing;
  s.char_spacing = w.m_cCharSpacing;
  s.lines_per_page = w.m_cLinesPerPage;
  s.chars_per_line = w.m_cCharsPerLine;
  // Pixels without a name also count as a frame, which is then saved with an empty name; the two
  // icons go by name alone.
  if (!w.m_Frame.m_szName.empty() || !w.m_Frame.m_Pixels.empty()) {
    s.has_frame = true;
    s.frame = w.m_Frame.m_szName;
    s.frame_x = w.m_Frame.m_sX;
    s.frame_y = w.m_Frame.m_sY;
  }
  if (!w.m_PageIcon.m_szName.empty()) {
    s.has_page_icon = true;
    s.page_icon = w.m_PageIcon.m_szName;
    s.page_x = w.m_PageIcon.m_sX;
    s.page_y = w.m_PageIcon.m_sY;
    s.page_cells_m1 = w.m_PageIcon.m_cCellsM1;
    s.page_mode = w.m_nPageIconMode;
  }
  if (!w.m_LineIcon.m_szName.empty()) {
    s.has_line_icon = true;
    s.line_icon = w.m_LineIcon.m_szName;
    s.line_x = w.m_LineIcon.m_sX;
    s.line_y = w.m_LineIcon.m_sY;
    s.line_cells_m1 = w.m_LineIcon.m_cCellsM1;
  }
  s.has_buttons = !w.m_Buttons.empty();
  for (const auto& b : w.m_Buttons) {
    SavedWindowButton sb;
    sb.image = b->m_szName;
    sb.command = b->m_szCommand;
    sb.x = b->m_sX;
    sb.y = b->m_sY;
    // Without an indicator, its name and position keep the record's defaults.
    if (b->m_pIndicator) {
      sb.indicator = b->m_pIndicator->m_szName;
      sb.ix = b->m_pIndicator->m_sX;
      sb.iy = b->m_pIndicator->m_sY;
    }
    s.buttons.push_back(std::move(sb));
  }
  return s;
}

}  // namespace

SavedGame GatherSavedGame() {
  SavedGame g;
  CScriptContext& root = g_RootContext;
  g.title = g_szMemo;
  g.comment = g_szSaveComment;
  if (const CSymbol* last = g_pLogList.Tail(); last && last->log) g.voice = last->log->szVoice;
  g.file = root.m_szFile;
  g.label = g_szLabel;
  g.local = g_szLocalLabel;
  g.line = root.m_nLine;
  // A pointer means nothing in a later run, so the cursor is kept as an offset into the line
  // buffer.
  g.cursor = static_cast<int32_t>(LineBufOffset(root.m_pszCursor));
  g.page_text = g_pszPageText;
  // This takes everything from the text pointer to the buffer's first NUL, or the whole line if
  // the pointer lies elsewhere.
  if (root.m_pszText) g.shown_text = g_pszLineBuf.c_str() + LineBufOffset(root.m_pszText);
  g.bgm_mode = g_nBgmMode;
  g.bgm_hold = g_nBgmHold;
  g.bgm_name = g_szBgmName;
  g.se_mode = g_nSeMode;
  g.se_name = g_szSeName;
  g.env_mode = g_nEnvMode;
  g.env_name = g_szEnvName;
  g.tone = g_nToneType;
  g.cur_window = g_nCurMsgWindow;
  g.script_mode = g_nScriptMode;
  g.pend_state = g_nPendState;
  g.text_inline = g_bTextInline;

  // Frames are saved in list order, and the positions passed to Nth follow the order of each
  // kind's records.
  for (const CSymbol* f = root.m_pCallStack.Head(); f; f = f->next) {
    SavedFrame s;
    s.name = f->name;
    if (f->name == "jsb") {
      s.label = TextOf(Nth(*f, 0));
      s.line = IntOf(Nth(*f, 1));
    } else if (f->name == "gsb") {
      s.file = TextOf(Nth(*f, 0));
      s.label = TextOf(Nth(*f, 1));
      s.line = IntOf(Nth(*f, 2));
      s.local = TextOf(Nth(*f, 3));
    } else if (f->name == "wh") {
      // This kind keeps its line in the frame's own value, not in a list.
      s.line = f->nValue;
    } else if (f->name != "top") {
      // Other kinds are dropped, since ReadStack rejects the whole slot on a frame name it doesn't
      // know.
      continue;
    }
    g.stack.push_back(std::move(s));
  }
  GatherRecords(root.m_pVars, g.vars);
  GatherRecords(g_pConstList, g.consts);

  // The count is clamped to 0..kMaxChoices, the range ParseSlotData accepts, so -1 becomes 0 and
  // the loop below adds exactly that many choices.
  g.choice_count = g_nChoiceCount < 0 ? 0 : g_nChoiceCount > kMaxChoices ? kMaxChoices : g_nChoiceCount;
  for (int32_t i = 0; i < g.choice_count; ++i) {
    const CSelectItem& c = g_apSelectItem[i];
    g.choices.push_back(SavedChoice{c.x, c.y, c.width, c.height, c.label});
  }

  for (const auto& w : g_ppMsgWindow) g.windows.push_back(GatherWindow(*w));

  for (const auto& p : g_ppSprite) {
    const CSprite& s = *p;
    SavedSprite v;
    // A hidden sprite still gets an entry, so positions in the saved list match the table.
    if (s.Shown()) {
      v.name = s.m_szName;
      v.x = s.m_sX;
      v.y = s.m_sY;
      v.cells_m1 = s.m_cCellsM1;
      v.cell = s.m_cCell;
    }
    v.system = s.m_cSystem;
    v.blend = s.m_cBlend;
    v.anchor = s.m_cAnchor;
    v.sequence = s.m_wCurSeq;
    g.sprites.push_back(std::move(v));
  }

  // With no such object, the raster fields keep their defaults.
  if (const CQorBase* q = g_App.m_pQorBase) {
    g.raster_state = q->m_nRasterState;
    g.raster_kind = q->m_nRasterKind;
    g.readal = q->m_bReadal;
    g.rbtn = q->m_nRbtn;
  }
  g.fill = g_crFill;
  // The weather particles and the overlay are not part of this build: off.
  for (const auto& p : g_ppButton) {
    const CButtonSprite& b = *p;
    SavedScriptButton v;
    if (b.Shown()) {
      v.image = b.m_szName;
      v.x = b.m_sX;
      v.y = b.m_sY;
      v.cap_x = b.m_sCapX;
      v.cap_y = b.m_sCapY;
    }
    v.caption = b.m_szCaption;
    g.buttons.push_back(std::move(v));
  }
  for (const auto& p : g_ppGauge) {
    const CGauge& s = *p;
    // The values are matched by position, so their order must follow SavedGauge's members. The
    // colour's low byte stays 0.
    g.gauges.push_back(SavedGauge{(uint32_t(s.m_byRed) << 24) | (uint32_t(s.m_byGreen) << 16) | (uint32_t(s.m_byBlue) << 8),
                                  s.m_sX, s.m_sY, s.m_sWidth, s.m_sHeight, s.m_cTrans, s.m_byShown, s.m_sDir, s.m_sMax,
                                  s.m_sValue});
  }
  return g;
}
