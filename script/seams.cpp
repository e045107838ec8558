/*
 * Scanning does nothing, loading reports 0 and quick save is refused.
 */
#include "script/seams.h"

#include "app/core/screen_contract.h"

void ScanSaveSlots() {}
int LoadGameSlot(int) { return 0; }
int QuickSave() { return RefuseScreen("quicksave"); }
