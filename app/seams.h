// Calls of the shell into parts of the engine that are built with later subsystems. Each stays
// here, doing nothing (or refusing), until the code that owns it lands and takes it over.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

// Engine data (archives, screens, tables, the script START) and its release.
int InitGameData(HWND hwnd, const std::string& cv_archive);
void ReleaseGameData();

// Saved settings, global variables and read marks; the font list; the save slots.
void LoadSystemData();
void LoadGlobalData();
void LoadReadData();
void EnumJapaneseFonts();
void ScanSaveSlots();
void DeclareGlobalVar(const std::string& text);

// The message screen's side of the frame.
void OnMsgWheel(uintptr_t wheel);
void UpdateMsgHover();
void RefreshScreen();
// Type of the head of the scene action queue (75: text).
int32_t SceneHeadActionType();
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
void OnMsgClick();
void OnMsgCancel();
void OnMsgKey(uint32_t key);
void ToggleSkipMode();
void GlideCursorToFirstChoice();
// True when at least one message window is shown.
bool AnyMsgWindowShown();
// The save and load screens: 0 when they did not run.
int RunSaveScreen(int load);
int QuickSaveSlot();
int LoadGameSlot(int slot);
void ReturnToTitle(HWND hwnd);
void OnSoundEnd(uintptr_t channel);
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

// Wait state of the script runner, script mode, message mode and display mode, and the saved
// switches the shell reads.
extern uint32_t g_nPendState;
extern int32_t g_nScriptMode;
extern int32_t g_nMsgMode;
extern int32_t g_nScreenMode;
extern int32_t g_bSmoothCursor;
extern int32_t g_bMode01Setting;
extern int32_t g_bEffectsOff;

constexpr uint32_t PND_PROMPT = 0x08;
constexpr uint32_t PND_SLCT = 0x20;
constexpr uint32_t PND_FPROMPT = 0x10;
constexpr uint32_t PND_LOG = 0x80000000u;
