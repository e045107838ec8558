// The ending list's rows: the five endings and the title line, each drawn as a text with a black
// line at its left edge and one under it. Only the rectangles of the rows are used.
#pragma once
#include "screens/mode_button.h"

constexpr int kEndRows = 6;
constexpr int kEndTitleRow = 5;

constexpr ModeButton kEndModeRows[kEndRows] = {
    {64, 98, 370, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  {64, 126, 370, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {64, 154, 370, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {64, 196, 370, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {64, 224, 370, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {40, 52, 320, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The global variable of each ending and the name it shows once it holds 1 (UTF-8 here).
struct EndingText {
  const char* variable;
  const char* name;
};
constexpr EndingText kEndings[kEndTitleRow] = {
    {"end01", " ルートＳエンド"}, {"end02", " ルートＲエンド"}, {"end03", " ルートＱエンド"},
    {"end04", " ルートＰエンド"}, {"end05", " ノーマルエンド"},
};
constexpr const char* kEndUnknown = "　Unknown";
constexpr const char* kEndTitle = "エンディング情報画面";
