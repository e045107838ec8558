#include "scene/seams.h"

#include "app/core/screen_contract.h"
#include "scene/choice.h"
#include "scene/wait_state.h"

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

void ResetSpritesForTitle() {}
void ResetScriptButtonsForTitle() {}
void HideGauges() {}
