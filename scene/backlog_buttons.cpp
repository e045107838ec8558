// The five backlog buttons (older, newer, oldest, newest, close), their hover looks, and the
// replay of a line's voice.
#include "app/core/display_mode.h"
#include "app/core/window.h"
#include "platform/cp932.h"
#include "platform/messages.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/msg_window.h"
#include "scene/scene_runner.h"
#include "scene/wait_state.h"
#include "script/symbol.h"
#include "sound/sound_request.h"

namespace {

bool strictly_in_first_look(const CButtonSprite& b, POINT p) {
  const int32_t r = int32_t(b.m_sX) + b.m_sWidth, bottom = int32_t(b.m_sY) + b.m_sHeight / 3;
  return p.x > b.m_sX && p.x < r && p.y > b.m_sY && p.y < bottom;
}

void run_button(int index) {
  switch (index) {
    case kLogBtnOlder:
      WaitFrames(4);
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0x10000u, 0);
      break;
    case kLogBtnNewer:
      WaitFrames(4);
      plat::post_message(g_hWnd, WM_MOUSEWHEEL, 0xFFFF0000u, 0);
      break;
    case kLogBtnOldest: BacklogHome(); break;
    case kLogBtnNewest: BacklogEnd(); break;
    // The close button closes, also while skip mode would make a cancel only end skipping.
    case kLogBtnClose: CloseBacklog(); break;
    default: break;
  }
}

}  // namespace

bool LogButtonHasImage(const CButtonSprite* b) {
  return b && b->Shown() && b->m_sWidth > 0 && b->m_sHeight >= 3 && !b->m_Pixels.empty();
}

void PlayLogVoice(const std::string& name) { PlaySoundFile(1, name, "cv", 0); }

int LogButtonAt(POINT cursor) {
  for (size_t i = 0; i < g_ppLogButton.size(); ++i) {
    const CButtonSprite* b = g_ppLogButton[i].get();
    if (LogButtonHasImage(b) && strictly_in_first_look(*b, cursor)) return static_cast<int>(i);
  }
  return -1;
}

int HitLogButton(int press_only) {
  // The buttons exist on the screen only while the backlog is open.
  if (g_nPendState != PND_LOG) return 0;
  POINT cursor{};
  GetCursorGamePos(cursor);
  const int hit = LogButtonAt(cursor);
  for (size_t i = 0; i < g_ppLogButton.size(); ++i) {
    CButtonSprite* b = g_ppLogButton[i].get();
    if (!LogButtonHasImage(b) || static_cast<int>(i) == hit) continue;
    b->m_nPress = 0;
    DrawLogButton(b);
  }
  if (hit < 0) return 0;
  CButtonSprite* b = g_ppLogButton[size_t(hit)].get();
  b->m_nPress = 2;
  DrawLogButton(b);
  if (press_only) return 1;
  b->m_nPress = 0;
  DrawLogButton(b);
  run_button(hit);
  return 1;
}

void ReplayLogVoice(POINT cursor) {
  if (g_nPendState != PND_LOG || !IsLogEntry(g_pLogCursor)) return;
  for (const CSymbol* e = g_pLogCursor; e; e = e->next) {
    if (LogEntryVoiced(e) && LogEntryUnder(e, cursor)) PlayLogVoice(e->log->szVoice);
    if (IsLogPageEnd(e)) break;
  }
}

void UpdateBacklogHover(POINT cursor) {
  if (g_nPendState != PND_LOG || !IsLogEntry(g_pLogCursor)) return;
  for (auto& b : g_ppLogButton) {
    if (!LogButtonHasImage(b.get())) continue;
    const int32_t look = !strictly_in_first_look(*b, cursor) ? 0 : b->m_nPress == 2 ? 2 : 1;
    // The same look drawn again would give the same pixels: only changes reach the screen.
    if (look == b->m_nPress) continue;
    b->m_nPress = look;
    DrawLogButton(b.get());
  }
  UpdateLogLineHover(cursor);
}
