// Parts of the scene that wait for code not built yet: the save and load screens its requests
// open, the sprites', script buttons' and gauges' reset for a return to the title. Each does
// nothing here (or refuses) until its code lands and takes it over; then its line leaves this
// file, and the file goes with the last one.
#pragma once

// The save and load screens as the system buttons and the float command ask for them: -1 while
// the screens are not built (the log names the one asked for). After the load screen, and after
// a save screen that ran, the cursor glides back to the first choice of a pending choice; the
// load screen answers 1 when a game was loaded.
int OpenSaveMenu();
int OpenLoadMenu();

// Sprites, script buttons and gauges as a return to the title leaves them.
void ResetSpritesForTitle();
void ResetScriptButtonsForTitle();
void HideGauges();
