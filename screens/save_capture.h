// What the save screen hands to a save: the game picture scaled into a 560 x 315 thumbnail.
#pragma once

// Saves the game into the slot with the display screen's picture as its thumbnail and the
// current comment (the quick save's is empty): SaveGame's result.
int SaveSlotFromDisplay(int slot);
// The save screen's quick save: slot 100 with no comment.
int QuickSaveSlot();
