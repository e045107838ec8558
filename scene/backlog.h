// The backlog: every text line read and every choice taken, in pages of the backlog window;
// opening, paging, drawing, voice replay and closing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct CSymbol;

// First entry of the page shown; null while the backlog is closed.
extern CSymbol* g_pLogCursor;
// Index on the shown page of the voiced entry under the cursor, -1 for none.
extern int32_t g_nLogHoverEntry;
// extern uint32_t g_nLogSavedPend;  (scene/wait_state.h)

// Gives the newest entry a page-end mark for as long as the guard lives.
class CLogPageGuard {
 public:
  CLogPageGuard();
  ~CLogPageGuard();
  CLogPageGuard(const CLogPageGuard&) = delete;
  CLogPageGuard& operator=(const CLogPageGuard&) = delete;

 private:
  CSymbol* m_pEntry = nullptr;
  std::string m_szOld;
  bool m_bArmed = false;
};
bool EndsWithPageMark(const std::string& text);

void DrawBacklogPage();
void UpdateLogLineHover(POINT cursor);
int HitLogButton(int press_only);
void CloseBacklog();
// Home and End: the oldest and the newest page.
void BacklogHome();
void BacklogEnd();
// A click on the shown page that hit no backlog button.
void ReplayLogVoice(POINT cursor);
// The hover of each full frame while the backlog is open: buttons, then lines.
void UpdateBacklogHover(POINT cursor);
// void OnMsgWheel(uintptr_t wheel);  (app/seams.h) high word: the delta, positive away from the player
