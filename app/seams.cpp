#include "app/seams.h"

#include "app/display_mode.h"
#include "gfx/virtual_screen.h"
#include "platform/trace.h"

const uint8_t* DisplayScreenBits() { return g_pDisplayBits; }

int32_t g_nScriptMode = 0;

void ScanSaveSlots() {}

void StopAvi() {}

void ResetSpritesForTitle() {}
void ResetScriptButtonsForTitle() {}
void HideGauges() {}


namespace {
// A screen that is not part of this build refuses; the log says which was asked for.
int RefuseScreen(const char* name) {
  plat::trace("screen", name);
  return -1;
}
}  // namespace

// After a save or load screen over a pending choice the cursor goes back to the first choice.
int OpenSaveMenu() {
  const int r = RefuseScreen("save");
  if (r != -1 && g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
  return r;
}
int OpenLoadMenu() {
  const int r = RefuseScreen("load");
  if (g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
  return r == 1 ? 1 : 0;
}
int RunCGMode() { return RefuseScreen("cg"); }
int RunHMode() { return RefuseScreen("scene"); }
int RunBGMMode() { return RefuseScreen("music"); }
int RunEndMode() { return RefuseScreen("ending"); }
int RunConfigMode() { return RefuseScreen("config"); }
int RunStigmaMode(int mode) { return RefuseScreen(mode == 0 ? "stigma\t0" : mode == 1 ? "stigma\t1" : "stigma\t2"); }
int QuickSave() { return RefuseScreen("quicksave"); }
int QuickLoad() { return RefuseScreen("quickload"); }

int RunSaveScreen(int) { return 0; }
int QuickSaveSlot() { return 0; }
int LoadGameSlot(int) { return 0; }
int RunYesNoBox(int) { return -1; }
void RunBrandLogo() {}

void StartParkedMovieThread() {}
void CreateSaveEditBoxes() {}
void CreatePixLayers() {}
void ReleasePixLayers() {}
