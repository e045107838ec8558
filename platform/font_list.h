// The list of Japanese faces the settings screen offers (EnumJapaneseFonts and its look-ups).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/font.h"

constexpr int32_t kFontListBlocks = 4096;
constexpr int32_t kFontListMaxNames = 4095;

// The names taken, CP932, in enumeration order; g_nFontCount of them are valid.
extern std::vector<std::string> g_apszFontList;
extern int32_t g_nFontCount;

// Fills the list from the installed faces (run once at start-up).
void EnumJapaneseFonts();
// Takes one enumerated face into the list when it qualifies; always 1 (go on).
int FontEnumProc(const plat::FontFamily& font, std::vector<std::string>& list);
// Index of the first entry equal to the name (exact bytes), or -1.
int32_t FindFontIndex(const std::string& face);
// 1 and the name copied, or 0 for an index outside the list.
int32_t GetFontName(int32_t index, std::string& out);
// Frees the list (at teardown).
void ReleaseFontList();
