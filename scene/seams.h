// Parts of the scene that wait for code not built yet: the sprites', script buttons' and gauges'
// reset for a return to the title. Each does nothing here until its code lands and takes it over;
// then its line leaves this file, and the file goes with the last one.
#pragma once

// Sprites, script buttons and gauges as a return to the title leaves them.
void ResetSpritesForTitle();
void ResetScriptButtonsForTitle();
void HideGauges();
