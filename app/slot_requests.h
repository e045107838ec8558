// Saving and loading a slot as the save and load screen does once the player has confirmed,
// asked for by the headless backend's input lines until the screen is built.
#pragma once

// While saving is allowed: the slot with the display's picture as its thumbnail and no comment.
void SaveSlotRequest(int slot);
// While loading is allowed: the display becomes the old picture of the cross-fade and the slot
// is loaded without a question. The log says "load N ok" or "load N refused".
void LoadSlotRequest(int slot);
