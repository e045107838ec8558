// Parts of the script engine that wait for code not built yet: the save slots and the float
// command's quick save. Each does nothing here (or refuses) until its code lands and takes it
// over; then its line leaves this file, and the file goes with the last one.
#pragma once

// The scan of the save slots at start-up.
void ScanSaveSlots();
// Loads a slot (100: the quick-save slot): 0 when nothing was loaded.
int LoadGameSlot(int slot);
// The float command's quick save: -1 while the save screen is not built (the log says so). Once
// it is, the command goes to the runner through g_pfnQuickSave as the system button does.
int QuickSave();
