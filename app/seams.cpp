#include "app/seams.h"

#include "app/display_mode.h"
#include "gfx/virtual_screen.h"

const uint8_t* DisplayScreenBits() { return g_pDisplayBits; }

uint32_t g_nPendState = 0;
int32_t g_nScriptMode = 0;
int32_t g_nMsgMode = 1;
int32_t g_nScreenMode = 0;
int32_t g_bSmoothCursor = 0;
int32_t g_bMode01Setting = 0;
int32_t g_bEffectsOff = 0;

int InitGameData(HWND, const std::string&) {
  FullScreenStart();
  return 1;
}
void ReleaseGameData() {}

void LoadSystemData() {}
void LoadGlobalData() {}
void LoadReadData() {}
void ScanSaveSlots() {}
void DeclareGlobalVar(const std::string&) {}

void OnMsgWheel(uintptr_t) {}
void UpdateMsgHover() {}
void RefreshScreen() {}
int32_t SceneHeadActionType() { return 0; }
void UpdateMessageText() {}


void OnMsgButtonDown() {}
void OnMsgClick() {}
void OnMsgCancel() {}
void OnMsgKey(uint32_t) {}
void ToggleSkipMode() {}
void GlideCursorToFirstChoice() {}
bool AnyMsgWindowShown() { return false; }
int RunSaveScreen(int) { return 0; }
int QuickSaveSlot() { return 0; }
int LoadGameSlot(int) { return 0; }
void ReturnToTitle(HWND) {}
void OnSoundEnd(uintptr_t) {}
int RunYesNoBox(int) { return -1; }
void RunBrandLogo() {}

void LoadFirstSetupImages() {}
void ReleaseFirstSetupImages() {}
void StartParkedMovieThread() {}
void CreateSaveEditBoxes() {}
void CreatePixLayers() {}
void ReleasePixLayers() {}
