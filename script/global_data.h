// The global script variables (g_pGlobalVarList) and global.dat: per variable its shifted name,
// type word and value, then the end tag 'R','F',0,0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Name bytes are stored minus this value (modulo 256); the NUL after the name becomes the marker.
// No byte of an identifier equals it, so no stored name byte is 0.
constexpr uint8_t kGlobalNameShift = 0x1F;
constexpr uint8_t kGlobalNameMarker = static_cast<uint8_t>(0x100 - kGlobalNameShift);

std::vector<uint8_t> BuildGlobalData();
// Rebuilds g_pGlobalVarList from the data; a malformed record ends the list before it.
void ParseGlobalData(const uint8_t* data, size_t size);
void LoadGlobalData();
// Writes global.dat now; 1 when written, otherwise the failure box has been shown.
int SaveGlobalData();
// The writes the script asks for: a run of steps can change globals thousands of times, and the
// file is written once for all of them, at the start of the next pump pass (or at teardown).
// The globals themselves change at once.
void RequestGlobalDataSave();
// Writes global.dat when a write has been asked for since the last one.
void FlushGlobalData();

// The `global` command's body: text starts after the opening parenthesis ("%flag,3)").
void DeclareGlobalVar(const std::string& text);
