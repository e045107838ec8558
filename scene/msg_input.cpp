// What the decide button, clicks, cancel and the keys do on the message screen, by wait state.
#include "scene/msg_input.h"

#include <algorithm>
#include <vector>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/key_manager.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "app/core/window.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/choice.h"
#include "scene/compose.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/sprite.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/save_slot.h"
#include "script/script_state.h"
#include "script/system_data.h"
#include "sound/avi_player.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

namespace {


void debug_box(const char* text_utf8) { plat::message_box(g_hWnd, SJ(text_utf8), SJ("デバッグ"), MB_OK); }
void page_wait_box() { debug_box("PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。"); }
void choice_box() { debug_box("PND_SLCT がアクティブなウィンドウのない状態で発行されました。"); }

bool is_text_wait(uint32_t s) { return s == PND_PROMPT || s == PND_FPROMPT || s == PND_SLCT; }
bool shown(const CMsgWindow* w) { return w && w->m_cState == kWndShown; }

// Windows that come back over a pending choice bring its labels with them.
void relabel_choices() {
  if (g_nPendState != PND_SLCT) return;
  CMsgWindow* w = CurrentMsgWindow();
  if (!shown(w)) return;
  DrawChoiceList(w, kScrCompose, 1);
  PresentRect(w->Rect());
}

// Starts the next page in the same window. The frame is redrawn without presenting it, the page
// text and speaker name are emptied, and both the innermost and the root context are set to the
// start of g_pszLineBuf. ResumeWait comes last, once that state is in place.
void turn_page(CMsgWindow* w) {
  w->Home();
  RedrawMsgWindow(w, kScrCompose, 0);
  g_pszPageText.clear();
  CScriptContext& ctx = InnermostContext();
  // These are raw pointers into the string's buffer, so they hold only until g_pszLineBuf is next
  // changed.
  ctx.m_pszCursor = ctx.m_pszText = g_pszLineBuf.c_str();
  g_RootContext.m_pszCursor = g_RootContext.m_pszText = g_pszLineBuf.c_str();
  g_bFrameGate = 0;
  g_szSpeakerName.clear();
  ResumeWait();
}

void move_choice_highlight(CMsgWindow* w, bool up) {
  const int32_t n = std::clamp(g_nChoiceCount, 0, kMaxChoices);
  if (n == 0) return;
  const int32_t cur = g_nChoiceHover;
  int32_t target;
  // With no valid highlight either key goes to the first choice. The ends do not wrap: with 3
  // choices and the highlight on 2, down gives 3 and the function returns without moving.
  if (cur < 0 || cur >= n) target = 0;
  else target = up ? cur - 1 : cur + 1;
  if (target < 0 || target >= n || target == cur) return;
  RECT r{};
  SelectChoice(w, cur, target, &r);
  // The cursor is put just inside the new label's lower left corner. Left where it was, it would
  // make the next hover pass move the highlight back to whatever lies under it.
  SetCursorGameXY(SatSum(int64_t(r.left) + 4), SatSum(int64_t(r.bottom) - 4));
}

// Moves only the cursor; the look of the button it lands on follows from the next hover pass.
// Buttons in cell 3 or without a size are passed over.
void move_between_buttons(bool up) {
  std::vector<size_t> usable;
  for (size_t i = 0; i < g_ppButton.size(); ++i) {
    const CButtonSprite* b = g_ppButton[i].get();
    if (b && b->m_cCell != 3 && b->m_sWidth > 0 && b->m_sHeight > 0) usable.push_back(i);
  }
  if (usable.empty()) return;
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  // An index equal to the size means that the cursor is on no usable button; the first one is then
  // taken.
  size_t at = usable.size();
  for (size_t k = 0; k < usable.size(); ++k) {
    RECT r;
    if (ScriptButtonRect(usable[k], &r) && PointInInclusive(r, x, y)) {
      at = k;
      break;
    }
  }
  size_t to = 0;
  // Wraps at both ends. The size is added before 1 is taken away because the index is unsigned: of
  // 3 buttons, up from 0 gives (0 + 3 - 1) % 3 = 2.
  if (at < usable.size()) to = up ? (at + usable.size() - 1) % usable.size() : (at + 1) % usable.size();
  const CButtonSprite& b = *g_ppButton[usable[to]];
  // The height spans three cells, so the middle of one is half of a third: a height of 90 puts the
  // cursor 15 below the top.
  SetCursorGameXY(b.m_sX + b.m_sWidth / 2, b.m_sY + (b.m_sHeight / 3) / 2);
}

}  // namespace

void GetMousePos(int32_t* x, int32_t* y) {
  POINT pt{};
  GetCursorGamePos(pt);
  if (x) *x = pt.x;
  if (y) *y = pt.y;
}

// On a 0 return x and y are left untouched, so callers must not use them. The menu is set or
// removed only when its state has to change, not on each call.
int UpdateMenuBarByCursor(HWND hwnd, int32_t* x, int32_t* y) {
  if (!hwnd || plat::get_active_window() != hwnd) return 0;
  GetMousePos(x, y);
  if (g_nScreenMode == 1 || g_nScreenMode == 2) {
    // The band is measured in the client area, where the menu is drawn over the picture.
    const int32_t cy = g_App.m_pKeyManager ? g_App.m_pKeyManager->m_ptCursor.y : 0;
    const bool attached = plat::get_menu(hwnd) != nullptr;
    // Only the upper half of the menu's height counts: for a height of 20, rows up to 10. Without
    // a key manager the row is taken as 0, which is inside the band.
    const bool in_band = cy <= plat::system_metric(plat::Metric::MenuHeight) / 2;
    if (in_band && !attached && g_hMenu) {
      plat::set_menu(hwnd, g_hMenu);
      plat::draw_menu_bar(hwnd);
      g_bMenuShown = 1;
    } else if (!in_band && attached) {
      plat::set_menu(hwnd, nullptr);
      plat::draw_menu_bar(hwnd);
      g_bMenuShown = 0;
    }
  }
  return 1;
}

void StopVoiceOnClick() {
  if (g_bStopVoiceOnClick != 1) return;
  StopSoundChannel(kVoiceChannel);
}

int QuickLoad() {
  CQorBase* q = g_App.m_pQorBase;
  if (!q || !q->m_bLoadEnabled) return 0;
  return LoadGame(kQuickSaveSlot, 1) != 0 ? 1 : 0;
}

void OnMsgButtonDown() {
  const uint32_t s = g_nPendState;
  // While skipping, a press does nothing except at the two waits that need an answer from the
  // player. OnMsgClick applies the same rule to real releases.
  if (IsSkipping() && s != PND_SLCT && s != PND_BTNSLCT) return;
  if (is_text_wait(s)) {
    CMsgWindow* w = CurrentMsgWindow();
    if (!w) {
      if (s == PND_SLCT) choice_box();
      else page_wait_box();
      return;
    }
    // The second argument is 1 for the press and 0 for the release in OnMsgClick.
    if (shown(w)) HitSystemButton(1, 1);
  } else if (s == PND_BTNSLCT) {
    OnSelectButtonClick(1);
  } else if (s == PND_LOG) {
    HitLogButton(1);
  }
}

void OnMsgClick(int32_t real) {
  if (real && IsSkipping() && g_nPendState != PND_SLCT && g_nPendState != PND_BTNSLCT) return;
  // This comes before the wait states so that the click that brings windows back does not also
  // advance the text or take a choice.
  if (ShowHiddenWindows(real)) {
    relabel_choices();
    return;
  }
  CMsgWindow* w = CurrentMsgWindow();
  switch (g_nPendState) {
    case PND_CLICK:
      g_nPendState = 0;
      break;
    case PND_PROMPT:
      if (!w) {
        page_wait_box();
        break;
      }
      // A system button gets the click first; only a click that misses them all stops the voice
      // and ends the wait.
      if (HitSystemButton(real, 0)) break;
      StopVoiceOnClick();
      if (shown(w)) {
        if (w->m_LineIcon.Shown()) RestoreWaitIcon(w, w->m_LineIcon, OutlineWidth(g_crOutline));
        g_nPendState = 0;
      }
      break;
    case PND_FPROMPT:
      if (!w) {
        page_wait_box();
        break;
      }
      if (!shown(w)) break;
      // The page turn ends the rest-of-the-page mode, and a skip-disable that came with the page.
      g_nMsgMode = MSG_NORMAL;
      if (HitSystemButton(real, 0)) break;
      StopVoiceOnClick();
      if (shown(w)) turn_page(w);
      break;
    case PND_SLCT:
      // A click emulated by auto mode never picks a choice, nor a script button below.
      if (!real) break;
      if (!w) {
        choice_box();
        break;
      }
      if (!shown(w)) break;
      if (HitSystemButton(1, 0)) break;
      TakeChoice();
      break;
    case PND_BTNSLCT:
      if (real) OnSelectButtonClick(0);
      break;
    case PND_MSGOUT:
      // A click while text is being typed asks for the rest of the page at once, unless the script
      // has disabled skipping. The mode lasts until the page turn sets it back to MSG_NORMAL.
      if (g_nMsgMode != MSG_NOSKIP) g_nMsgMode = MSG_PAGE;
      break;
    case PND_MOVIE:
      StopAvi();
      g_nPendState = 0;
      break;
    case PND_LOG:
      if (!HitLogButton(0)) {
        POINT pt{};
        GetMousePos(&pt.x, &pt.y);
        ReplayLogVoice(pt);
      }
      break;
    default:
      break;
  }
}

void OnMsgCancel() {
  // Here cancel only ends the skip; it takes a second press to hide the windows or answer a wait.
  if (g_nMsgMode == MSG_SKIP) {
    g_nMsgMode = MSG_NORMAL;
    return;
  }
  const uint32_t s = g_nPendState;
  // Windows that are defined but not shown are passed over. If there are no others, last stays -1
  // and no layer changes, though the screen is still presented.
  if (is_text_wait(s)) {
    // The player's hide toggle: the last window seen shown or hidden decides the direction.
    int last = -1;
    for (auto& p : g_ppMsgWindow) {
      CMsgWindow* w = p.get();
      if (!w) continue;
      if (w->m_cState == kWndShown) {
        w->m_cState = kWndHidden;
        last = kWndShown;
      } else if (w->m_cState == kWndHidden) {
        last = kWndHidden;
      }
    }
    if (last == kWndShown) {
      HideMsgLayer(1);
    } else if (last == kWndHidden) {
      HideMsgLayer(0);
      relabel_choices();
    }
    PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight, nullptr);
  } else if (s == PND_BTNSLCT) {
    CQorBase* q = g_App.m_pQorBase;
    // -1 means that the script gave cancel no answer, so the wait goes on. Any other value becomes
    // the script's result and ends it.
    if (q && q->m_nRbtn != -1) {
      SetResultInt(q->m_nRbtn);
      g_nPendState = 0;
    }
  } else if (s == PND_LOG) {
    CloseBacklog();
  }
}

void OnMsgKey(uint32_t key) {
  switch (key) {
    case 0x80:
      // Skip while held; the input dispatch turns it back when the key is released.
      if (g_nMsgMode != MSG_NOSKIP) {
        g_nMsgMode = MSG_SKIPKEY;
        SkipWait();
      }
      break;
    case 0x100:
      // The wheel distance is the signed high word: 0x10000 is +1 here and 0xFFFF0000 is -1 below.
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0x10000u, 0);
      break;
    case 0x200:
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0xFFFF0000u, 0);
      break;
    case 0x2:
      OnMsgCancel();
      break;
    case 0x4:
    case 0x8: {
      CMsgWindow* w = CurrentMsgWindow();
      if (!w) {
        choice_box();
        break;
      }
      // The check stands before both moves, so the up and down keys do nothing for script buttons
      // either while the current window is hidden.
      if (w->m_cState == kWndHidden) break;
      if (g_nPendState == PND_SLCT) move_choice_highlight(w, key == 0x4);
      else if (g_nPendState == PND_BTNSLCT) move_between_buttons(key == 0x4);
      break;
    }
    case 0x400:
    case 0x800: {
      const uint32_t s = g_nPendState;
      // Home and End need a shown window, and work from a text wait as well as inside the backlog.
      if (!shown(CurrentMsgWindow()) || !(is_text_wait(s) || s == PND_LOG)) break;
      if (key == 0x400) BacklogHome();
      else BacklogEnd();
      break;
    }
    default:
      break;
  }
}
