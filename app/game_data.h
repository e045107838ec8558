// The engine data every layer shares: made once by CQorBase::Init, freed first at teardown.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

// Archives, the sound player, the four virtual screens, the tables, the script variables and
// constants, and the script START. 0 when the game cannot run (a virtual screen could not be
// made; its box has been shown); the start-up then ends.
int InitGameData(HWND hwnd, const std::string& cv_archive);
// Stops the sound, writes readal.dat and system.dat and frees everything InitGameData made.
// Does nothing when the data was never set up.
void ReleaseGameData();
