// The save and load screens as the system buttons, the Z and X keys and the float command ask
// for them. After the load screen, and after a save screen that ran, the cursor glides back to
// the first choice of a pending choice.
#pragma once

// 1 when the save screen ran (-1 where it is not part of the build).
int OpenSaveMenu();
// 1 when a game was loaded.
int OpenLoadMenu();
