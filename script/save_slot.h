// The save slots: a game in progress written to a slot file with its thumbnail, and read back.
// Slots 0 to 98 are the files numbered 1 to 99, slot 99 the file 00, the quick-save slot 100 the
// file 101.
#pragma once
#include <cstdint>
#include <string>

constexpr int kQuickSaveSlot = 100;
// The thumbnail the save screen hands over: raw B,G,R,A pixels.
constexpr int32_t kThumbWidth = 560;
constexpr int32_t kThumbHeight = 315;

// The player's comment that the next save stores (at most 31 bytes).
extern std::string g_szSaveComment;

// The file number of a slot (-1 for a slot that does not exist) and the slot's two files.
int SlotFileNumber(int slot);
std::string SlotFilePath(int slot);
std::string ThumbnailPath(int slot);

// Writes the slot (its thumbnail first when pixels are given, the slot file last; every file
// whole or not at all), then global.dat and readal.dat. 1 on success; 0 after the failure box,
// with the slot's old files as they were.
int SaveGame(int slot, const void* pixels, int32_t width, int32_t height);
// Loads the slot; with confirm 1 the player is asked first. The whole slot is read and checked
// before anything of the running game changes: 1 when the game was loaded; 0 when there was
// nothing to load, the player declined, or the slot was refused (its box shown, the game as it
// was).
int LoadGame(int slot, int confirm);
// At start-up: the global variables.
void ScanSaveSlots();
