// Opening the backlog over a wait, paging through it, and closing it with the wait given back.
#include "app/core/app_base.h"
#include "app/core/present_rect.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/choice.h"
#include "scene/msg_input.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "sound/sound_player.h"
#include "sound/sound_request.h"

namespace {

// Back to title stays grey while the backlog is open: it would free the pages being shown.
void set_title_item(uint32_t flags) {
  if (!g_hMenu) return;
  g_hMenu->Enable(112, flags);
  plat::draw_menu_bar(g_hWnd);
}

bool is_open() { return g_nPendState == PND_LOG && g_pLogCursor; }

// The waits over which the backlog may open or page: the line and page waits and the choice.
bool backlog_state() {
  return g_nPendState == PND_PROMPT || g_nPendState == PND_FPROMPT || g_nPendState == PND_SLCT ||
         g_nPendState == PND_LOG;
}

bool current_window_shown() {
  const CMsgWindow* w = CurrentMsgWindow();
  return w && w->m_cState == kWndShown;
}

// The backlog takes the place of the wait, at the page g_pLogCursor shows.
void enter_backlog() {
  g_nLogSavedPend = g_nPendState;
  g_nPendState = PND_LOG;
  HideMsgLayer(1);
  for (auto& b : g_ppLogButton)
    if (LogButtonHasImage(b.get())) b->m_nPress = 0;
  DrawBacklogPage();
  // Open and greyed before the pump runs, so that no command arrives between.
  if (g_App.m_pQorBase) g_App.m_pQorBase->m_bLogOpen = 1;
  set_title_item(MF_GRAYED);
  WaitFrames(2);
}

// A page cursor that no longer points into the list (the list was cleared under it) is put on
// the newest page, or the backlog closes when nothing is left.
bool cursor_usable() {
  if (IsLogEntry(g_pLogCursor)) return true;
  g_pLogCursor = NewestLogPage();
  if (g_pLogCursor) return true;
  CloseBacklog();
  return false;
}

void show_page(CSymbol* first) {
  g_pLogCursor = first;
  DrawBacklogPage();
  set_title_item(MF_GRAYED);
  WaitFrames(2);
}

// Home and End: over the waits of the backlog, with the window shown and something to show.
void jump_to(bool oldest) {
  if (!current_window_shown() || !backlog_state() || g_pLogList.Empty()) return;
  const bool was_open = g_nPendState == PND_LOG;
  {
    CLogPageGuard mark;
    g_pLogCursor = oldest ? g_pLogList.Head() : NewestLogPage();
  }
  if (!was_open) {
    enter_backlog();
    if (!is_open()) return;
  }
  HideMsgLayer(1);
  DrawBacklogPage();
  WaitFrames(2);
}

}  // namespace

void OpenBacklog() {
  if (g_nPendState == PND_LOG || g_pLogList.Empty()) return;
  {
    CLogPageGuard mark;
    g_pLogCursor = NewestLogPage();
  }
  enter_backlog();
}

void BacklogOlder() {
  if (g_nPendState != PND_LOG || !cursor_usable()) return;
  show_page(OlderLogPage(g_pLogCursor));
}

void BacklogNewer() {
  if (g_nPendState != PND_LOG || !cursor_usable()) return;
  CSymbol* next = nullptr;
  {
    CLogPageGuard mark;
    next = NewerLogPage(g_pLogCursor);
  }
  if (!next) {
    CloseBacklog();
    return;
  }
  show_page(next);
}

void BacklogHome() { jump_to(true); }
void BacklogEnd() { jump_to(false); }

void CloseBacklog() {
  if (g_nPendState != PND_LOG && !g_pLogCursor) return;
  HideMsgLayer(0);
  g_nPendState = g_nLogSavedPend;
  PrintWindowText(nullptr, 0);
  PresentRect(0, 0, 0, 0, 1280, 720, nullptr);
  if (g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
  StopSoundChannel(kVoiceChannel);
  g_pLogCursor = nullptr;
  if (g_App.m_pQorBase) g_App.m_pQorBase->m_bLogOpen = 0;
  g_nLogSavedPend = 0;
  set_title_item(MF_ENABLED);
}

void OnMsgWheel(uintptr_t wheel) {
  if (g_ppMsgWindow.empty() || !current_window_shown() || !backlog_state()) return;
  const int16_t delta = static_cast<int16_t>((wheel >> 16) & 0xFFFF);
  const bool open = g_nPendState == PND_LOG;
  if (delta < 0) {
    if (open)
      BacklogNewer();
    else
      OnMsgClick(0);
  } else if (open) {
    BacklogOlder();
  } else {
    OpenBacklog();
  }
}
