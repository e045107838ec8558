// Stand-ins until the message windows land; the code that owns them deletes this file.
#include "app/seams.h"
#include "platform/types.h"
#include "scene/msg_window.h"
#include "script/system_data.h"


void InitMsgWindowTables() {}
void ReleaseMsgWindowTables() {}
void ResetMsgWindowsForTitle() {}
void ResetCurrentMsgWindow() {}
void HomeCurrentMsgWindowText() {}
int CurrentMsgWindowHiddenByUser() { return 0; }
int AnyMsgWindowHiddenByUser() { return 0; }
void RestoreLineWaitIcon() {}
void ClearCurrentMsgWindowPage() {}
// The requested size comes back unchanged, so callers can go on with the size they asked for.
int32_t SelectMessageFont(const std::string&, int32_t size) { return size; }
// Minus one selects no window: MsgWindowAt turns down negative indexes, so CurrentMsgWindow gives
// null until this names a filled slot.
int32_t g_nCurMsgWindow = -1;
void QueueWindowClear() {}
bool AnyMsgWindowShown() { return false; }
std::vector<std::unique_ptr<CMsgWindow>> g_ppMsgWindow;
std::unique_ptr<CMsgWindow> g_pLogWindow;
std::vector<std::unique_ptr<CButtonSprite>> g_ppLogButton;
int32_t CMsgWindow::LineAdvance() const { return m_cLineSpacing + g_nFontSize; }
int32_t CMsgWindow::CharAdvance() const { return m_cCharSpacing + g_nFontWidth; }
void CMsgWindow::Home() { m_sCurX = m_sHomeX; m_sCurY = m_sHomeY; m_cColumn = m_cLine = 0; }
// The index is tested in 64 bits before the cast to size_t, so a negative one can't turn into a
// huge slot number; a slot that holds no window also gives null. The table keeps ownership.
CMsgWindow* MsgWindowAt(int64_t i) { return i >= 0 && i < static_cast<int64_t>(g_ppMsgWindow.size()) ? g_ppMsgWindow[static_cast<size_t>(i)].get() : nullptr; }
CMsgWindow* CurrentMsgWindow() { return MsgWindowAt(g_nCurMsgWindow); }
int32_t CCellSurface::Width() const { return 0; }
int32_t CCellSurface::Height() const { return 0; }
// Both pointers are written without a test, so neither may be null.
void NameBoxSize(int32_t* w, int32_t* h) { *w = kNameBoxW; *h = kNameBoxH; }
int32_t NameWindowHeight() { return kNameBoxH; }
void LoadNameWindow() {}
void LoadNameCell() {}
void LoadMsgCell() {}
void ReleaseNameAndCells() {}
bool LoadGrpFilePlain(const std::string&, std::vector<uint8_t>*) { return false; }
void DrawMsgWindowFrame(int, CMsgWindow*, int) {}
void RedrawMsgWindow(CMsgWindow*, int, int) {}
void DrawNameBox(CMsgWindow*, uint8_t*, const uint8_t*) {}
void RestoreWindowRect(const RECT&, uint8_t*, const RECT&) {}
void DrawOutlinedChar(const char*, int32_t, int32_t) {}
void DrawOutlinedCharInWindow(const char*) {}
void HideMsgLayer(int) {}
int ShowHiddenWindows(int) { return 0; }
void RestoreWaitIcon(CMsgWindow*, const CSprite&, int32_t) {}
