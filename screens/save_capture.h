// What the save screen hands to a save: the game picture scaled into a 560 x 315 thumbnail.
#pragma once

// Saves the game into the slot with the display screen's picture as its thumbnail and the
// current comment: SaveGame's result.
int SaveSlotFromDisplay(int slot);
