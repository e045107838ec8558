// Calls of the shell into parts of the engine that are built with later subsystems. Each stays
// here, doing nothing (or refusing), until the code that owns it lands and takes it over.
#pragma once
#include <cstdint>
#include <string>

// The engine data, the wait state and the saved files have landed; the shell's files reach them
// through here as they did through their seams.
#include "app/game_data.h"
#include "platform/types.h"
#include "scene/wait_state.h"
#include "script/global_data.h"
#include "script/read_data.h"
#include "script/system_data.h"

// The font list; the save slots.
void EnumJapaneseFonts();
void ScanSaveSlots();

// The message screen's side of the frame.
void OnMsgWheel(uintptr_t wheel);
void UpdateMsgHover();
void UpdateMessageText();

// Presenting and display modes.
void PresentScreen();
void PaintWindow();
void SetScreenMode(HWND hwnd, int mode);
void SetFullScreen(HWND hwnd, int mode);
// The display screen's pixels (1280x720, 32-bit, top-down); null before the screens exist.
const uint8_t* DisplayScreenBits();

// Input dispatch, window commands and the modal screens.
// The message screen's handlers of keys and clicks.
void OnMsgButtonDown();
void OnMsgCancel();
void GlideCursorToFirstChoice();
// True when at least one message window is shown.
bool AnyMsgWindowShown();
// The save and load screens: 0 when they did not run.
int RunSaveScreen(int load);
int QuickSaveSlot();
int LoadGameSlot(int slot);
void ReturnToTitle(HWND hwnd);
// The yes/no box: 1 yes, 2 no, -1 not shown.
int RunYesNoBox(int kind);
void RunBrandLogo();

// Images, layers, the movie thread and the save screen's edit boxes of the main object.
void LoadFirstSetupImages();
void ReleaseFirstSetupImages();
void StartParkedMovieThread();
void CreateSaveEditBoxes();
void CreatePixLayers();
void ReleasePixLayers();

// The script mode word of the `mode` command.
extern int32_t g_nScriptMode;

// Tables of the sprites and script buttons, the message windows and the choices, made and freed
// by the engine data set-up; the AVI player's stop.
void StopAvi();
void InitSpriteTables();
void ReleaseSpriteTables();
void InitMsgWindowTables();
void ReleaseMsgWindowTables();
void InitChoiceTables();
void ReleaseChoiceTables();

// The message windows as the scene runner and the commands reach them: the window table reset
// of a return to the title, the current window's reset after a load and its text home (backlog
// clear), the windows hidden by the user, the line-wait icon restored for a skip, and the page
// clear a skip performs.
void ResetMsgWindowsForTitle();
void ResetCurrentMsgWindow();
void HomeCurrentMsgWindowText();
int CurrentMsgWindowHiddenByUser();
int AnyMsgWindowHiddenByUser();
void RestoreLineWaitIcon();
void ClearCurrentMsgWindowPage();
// The message font on the display screen; the glyph advance measured for it.
int32_t SelectMessageFont(const std::string& face_sjis, int32_t size);
extern int32_t g_nCurMsgWindow;
extern uint32_t g_crText;
extern uint32_t g_crOutline;

// The scene action queue: cleared, the head removed, a window clear set as the head.
void ClearSceneActions();
void PopSceneAction();
void QueueWindowClear();
// Sprites, script buttons and gauges as a return to the title leaves them.
void ResetSpritesForTitle();
void ResetScriptButtonsForTitle();
void HideGauges();
// The message screen's click (0: emulated by auto mode).
void OnMsgClick(int32_t source);

// The typewriter's and the backlog's words the runner and the commands reset.
extern std::string g_pszPageText;
extern int32_t g_nBracketDepth;
extern std::string g_szVoiceName;
extern std::string g_szSpeakerName;
extern int32_t g_nLogLine;
extern int32_t g_nLogCount;


// The modal screens the `float` command opens; each returns the screen's result, -1 when it
// cannot be shown.
int OpenSaveMenu();
int OpenLoadMenu();
int RunCGMode();
int RunHMode();
int RunBGMMode();
int RunEndMode();
int RunConfigMode();
int RunStigmaMode(int mode);
int QuickSave();
int QuickLoad();
