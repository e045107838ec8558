/*
 * Runs the save and load screens through function pointers and passes on their results.
 */
#include "scene/save_menus.h"

#include "app/core/screen_contract.h"
#include "scene/choice.h"
#include "scene/wait_state.h"

int OpenSaveMenu() {
  const int r = g_pfnRunSaveMode();
  if (r == 1 && g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
  return r;
}

int OpenLoadMenu() {
  const int r = g_pfnRunLoadMode();
  // Does not depend on r, so the cursor also returns when nothing was loaded.
  if (g_nPendState == PND_SLCT) GlideCursorToFirstChoice();
  return r == 1 ? 1 : 0;
}
