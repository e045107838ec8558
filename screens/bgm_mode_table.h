// The music room's layout: the two play-mode toggles (rows 0 and 1), stop (2) and return (3)
// with their looks in the control sheet, then the eight track titles (4 + t) with their looks in
// the title sheet (normal, hover 200 below, the current track 400 below).
#pragma once
#include "screens/mode_button.h"

constexpr int kBgmRows = 12;
constexpr int kBgmNextRow = 0;
constexpr int kBgmRepeatRow = 1;
constexpr int kBgmStopRow = 2;
constexpr int kBgmReturnRow = 3;
constexpr int kBgmFirstTrack = 4;
constexpr int kBgmTracks = 8;
// The track index of none.
constexpr int32_t kNoTrack = 255;

// What happens when a track ends.
enum BgmPlayMode : int32_t { kBgmStopAtEnd = 0, kBgmNextTrack = 1, kBgmRepeatTrack = 2 };

constexpr ModeButton kBgmModeRows[kBgmRows] = {
    {83, 196, 176, 56, 0, 0, 0, 56, 0, 112, 0, 112, 0, 0},
    {49, 318, 232, 56, 176, 0, 176, 56, 176, 112, 176, 112, 0, 0},
    {76, 441, 176, 56, 408, 0, 408, 56, 408, 112, 408, 112, 0, 0},
    {99, 600, 128, 48, 584, 0, 584, 48, 584, 96, 584, 96, 0, 0},
    {371, 67, 462, 48, 0, 0, 0, 200, 0, 400, 0, 400, 0, 0},
    {371, 141, 464, 48, 462, 0, 462, 200, 462, 400, 462, 400, 0, 0},
    {371, 218, 338, 48, 0, 48, 0, 248, 0, 448, 0, 448, 0, 0},
    {371, 292, 466, 48, 338, 48, 338, 248, 338, 448, 338, 448, 0, 0},
    {371, 370, 338, 48, 0, 96, 0, 296, 0, 496, 0, 496, 0, 0},
    {371, 444, 430, 48, 338, 96, 338, 296, 338, 496, 338, 496, 0, 0},
    {371, 521, 338, 48, 0, 144, 0, 344, 0, 544, 0, 544, 0, 0},
    {371, 595, 462, 48, 338, 144, 338, 344, 338, 544, 338, 544, 0, 0},
};
