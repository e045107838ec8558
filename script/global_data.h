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
int SaveGlobalData();

// The `global` command's body: text starts after the opening parenthesis ("%flag,3)").
void DeclareGlobalVar(const std::string& text);
