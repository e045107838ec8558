// The backlog: every text line read and every choice taken, in pages of the backlog window;
// opening, paging, drawing, voice replay and closing.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

struct CSymbol;
struct CButtonSprite;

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
  uint64_t m_nSerial = 0;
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
// The message screen's wheel: the high word is the delta, positive away from the player.
void OnMsgWheel(uintptr_t wheel);

// When the newest entry lacks the page-end mark it gets one: the entry and its text before are
// stored for putting back, and the result is 1; otherwise 0 and nothing changes.
int MarkLogPageEnd(CSymbol** entry, std::string* old_text);
// Whether the entry closes its page. The newest entry always does, so that the unfinished page
// counts as a page even where no mark was put on it.
bool IsLogPageEnd(const CSymbol* entry);
// Whether the text ends with the no-wait escape.
bool EndsWithNoWait(const std::string& text);
// First entries of pages: the newest, the one before a page (the oldest stays), the one after a
// page (null past the newest).
CSymbol* NewestLogPage();
CSymbol* OlderLogPage(CSymbol* first);
CSymbol* NewerLogPage(CSymbol* first);
// Whether the entry is one of the backlog list (a page cursor that outlived a cleared list is not).
bool IsLogEntry(const CSymbol* entry);

// The page steps of the wheel: opening at the newest page, older, newer (closing past the newest).
void OpenBacklog();
void BacklogOlder();
void BacklogNewer();

// Entry text colours (0x00RRGGBB): plain, with a voice, with a voice under the cursor.
constexpr uint32_t kLogTextPlain = 0xFFFF00;
constexpr uint32_t kLogTextVoiced = 0x80FF80;
constexpr uint32_t kLogTextHover = 0x00FFFF;
bool LogEntryVoiced(const CSymbol* entry);
// Strictly inside the entry's rectangle.
bool LogEntryUnder(const CSymbol* entry, POINT cursor);
uint32_t LogEntryColour(const CSymbol* entry, POINT cursor);
// The voiced entry of the shown page under the cursor (its index on the page), -1 for none.
int32_t LogHoverIndex(POINT cursor);
// The colour change of the tint: -((255 - c) x strength / 100), truncated towards zero.
int32_t LogTintDelta(int32_t channel, int32_t strength);

// The backlog buttons by their place in the table.
constexpr int kLogBtnOlder = 0;
constexpr int kLogBtnNewer = 1;
constexpr int kLogBtnOldest = 2;
constexpr int kLogBtnNewest = 3;
constexpr int kLogBtnClose = 4;
// A button the script gave an image (three stacked looks); the others are never drawn or hit.
bool LogButtonHasImage(const CButtonSprite* b);
// The button whose first look lies strictly around the point, -1 for none.
int LogButtonAt(POINT cursor);
// A backlog button in its look (its press state) on the display, over the page's backdrop.
void DrawLogButton(CButtonSprite* b);
// Replays a line's voice on the voice channel.
void PlayLogVoice(const std::string& name);
