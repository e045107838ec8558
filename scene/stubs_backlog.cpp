// Stand-ins until the backlog land; the code that owns them deletes this file.
#include "app/seams.h"
#include "platform/types.h"
#include "scene/backlog.h"
#include "script/symbol.h"


void OnMsgWheel(uintptr_t) {}
CSymbol* g_pLogCursor = nullptr;
int32_t g_nLogHoverEntry = -1;
CLogPageGuard::CLogPageGuard() {}
CLogPageGuard::~CLogPageGuard() {}
bool EndsWithPageMark(const std::string&) { return false; }
void DrawBacklogPage() {}
void UpdateLogLineHover(POINT) {}
int HitLogButton(int) { return 0; }
void CloseBacklog() {}
void BacklogHome() {}
void BacklogEnd() {}
void ReplayLogVoice(POINT) {}
void UpdateBacklogHover(POINT) {}
