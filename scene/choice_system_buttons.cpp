// The message window's system buttons: the hit test and what each command does.
#include <strings.h>

#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/screen_contract.h"
#include "app/core/window.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/choice.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/save_menus.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/wait_state.h"
#include "script/system_data.h"

RECT SystemButtonRect(const CMsgWindow* w, const CButtonSprite& b) {
  const int32_t x = SatSum(int64_t(w->m_sX) + b.m_sX), y = SatSum(int64_t(w->m_sY) + b.m_sY);
  return RECT{x, y, SatSum(int64_t(x) + b.m_sWidth), SatSum(int64_t(y) + b.CellHeight())};
}

bool IsAutoModeButton(const CButtonSprite& b) { return strcasecmp(b.m_szCommand.c_str(), "automode") == 0; }

namespace {

// What the command ran into: 1 when the screen it opened loaded a game or asks to stop at once.
int run_command(const std::string& name) {
  CQorBase* q = g_App.m_pQorBase;
  if (name == "savemenu") {
    OpenSaveMenu();
  } else if (name == "loadmenu") {
    if (OpenLoadMenu() == 1) return 1;
  } else if (name == "calllog") {
    plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0x10000u, 0);
  } else if (name == "startskip") {
    if (g_nMsgMode != MSG_NOSKIP) ToggleSkipMode();
  } else if (name == "quicksave") {
    if (q && q->m_bSaveEnabled) g_pfnQuickSave();
  } else if (name == "quickload") {
    if (QuickLoad() == 1) return 1;
  } else if (name == "automode") {
    g_bAutoMode = g_bAutoMode == 1 ? 0 : 1;
  } else if (name == "config") {
    if (g_pfnRunConfigMode() != 0) return 1;
  } else if (name == "stigma") {
    if (g_pfnRunStigmaMode(0) != 0) return 1;
  }
  return 0;
}

}  // namespace

int HitSystemButton(int act, int press_only) {
  CMsgWindow* w = CurrentMsgWindow();
  if (!w) return 0;
  int32_t x = 0, y = 0;
  GetMousePos(&x, &y);
  size_t index = 0;
  CButtonSprite* hit = nullptr;
  for (; index < w->m_Buttons.size(); ++index) {
    CButtonSprite* b = w->m_Buttons[index].get();
    if (!b || b->m_cCell == kSysButtonHidden) continue;
    if (PointInInclusive(SystemButtonRect(w, *b), x, y)) {
      hit = b;
      break;
    }
  }
  if (!hit) return 0;
  if (!act) return 1;

  const RECT r = SystemButtonRect(w, *hit);
  DrawWindowButton(hit, r.left, r.top, 2, hit->m_cCellsM1, kScrCompose, kScrDisplay);
  PresentRect(r);
  hit->m_nPress = 2;
  if (press_only) return 1;

  const int32_t window = g_nCurMsgWindow;
  const std::string name = hit->m_szCommand;
  const int stop = run_command(name);
  // A screen may have loaded a game or rebuilt the windows: the button is found again, and a
  // loaded game's buttons stay as the slot left them.
  if (stop && name != "config" && name != "stigma") return 1;
  if (CMsgWindow* again = MsgWindowAt(window); again && index < again->m_Buttons.size() && again->m_Buttons[index])
    again->m_Buttons[index]->m_nPress = 0;
  return 1;
}
