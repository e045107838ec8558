// The save and load screen's rows: the ten slot rows of a page, the page tabs, return, the
// newest badge (its place inside a slot row), the thumbnail area, the quick-save row (load mode),
// and the confirmation's dialog, Yes, No and the comment field. Looks of rows 0-23 come from the
// chip sheet (680 x 312), of rows 24-26 from the yes/no sheet (1016 x 552).
#pragma once
#include "screens/mode_button.h"

constexpr int kSaveSlotRows = 10;
constexpr int kSavePages = 10;
constexpr int kSaveFirstTab = 10;
constexpr int kSaveReturn = 20;
constexpr int kSaveBadge = 21;
constexpr int kSaveThumb = 22;
constexpr int kSaveQuickRow = 23;
constexpr int kSaveDialog = 24;
constexpr int kSaveYes = 25;
constexpr int kSaveNo = 26;
constexpr int kSaveComment = 27;
constexpr int kSaveRows = 28;

constexpr int32_t kSaveChipWidth = 680;
constexpr int32_t kSaveChipHeight = 312;
constexpr int32_t kSaveYesNoWidth = 1016;
constexpr int32_t kSaveYesNoHeight = 552;

constexpr ModeButton SlotRow(int r) { return {664, 96 + 60 * r, 560, 56, 0, 0, 0, 56, 0, 112, 0, 0, 0, 0}; }
constexpr ModeButton TabRow(int i) {
  return {710 + 48 * i, 41, 48, 48, 48 * i, 168, 48 * i, 216, 48 * i, 264, 48 * i, 168, 0, 0};
}

constexpr ModeButton kSaveModeRows[kSaveRows] = {
    SlotRow(0), SlotRow(1), SlotRow(2), SlotRow(3), SlotRow(4), SlotRow(5), SlotRow(6), SlotRow(7), SlotRow(8),
    SlotRow(9), TabRow(0), TabRow(1), TabRow(2), TabRow(3), TabRow(4), TabRow(5), TabRow(6), TabRow(7), TabRow(8),
    TabRow(9),
    {256, 632, 128, 48, 480, 168, 480, 216, 480, 264, 480, 168, 0, 0},
    {505, 3, 72, 32, 608, 168, 608, 168, 608, 168, 608, 168, 0, 0},
    {43, 157, 560, 315, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {40, 536, 560, 56, 0, 0, 0, 56, 0, 112, 0, 0, 0, 0},
    {172, 126, 1016, 408, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {524, 386, 104, 48, 0, 408, 0, 456, 0, 504, 0, 408, 0, 0},
    {708, 386, 80, 48, 104, 408, 104, 456, 104, 504, 104, 408, 0, 0},
    {384, 336, 512, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The load mode's confirmation: the dialog, Yes and No of the same places.
constexpr ModeButton kLoadConfirmRows[3] = {kSaveModeRows[kSaveDialog], kSaveModeRows[kSaveYes],
                                            kSaveModeRows[kSaveNo]};

// The quick-save slot and the comment's longest length in its 32-byte field.
constexpr int kSaveQuickSlot = 100;
constexpr size_t kSaveCommentMax = 31;
constexpr size_t kSaveLineMax = 1024;
