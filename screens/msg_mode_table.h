// The yes/no box's rows and kinds. The box image (1016 x 552) holds the box in its top 408 rows,
// then the three looks of both buttons in rows of 48: normal, hover, pressed.
#pragma once
#include "screens/mode_button.h"

constexpr int kMsgBoxRow = 0;
constexpr int kMsgYes = 1;
constexpr int kMsgNo = 2;
constexpr int32_t kMsgBoxImageWidth = 1016;
constexpr int32_t kMsgBoxImageHeight = 552;

constexpr ModeButton kMsgModeRows[3] = {
    {172, 126, 1016, 408, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {524, 386, 104, 48, 0, 408, 0, 456, 0, 504, 0, 408, 0, 0},
    {708, 386, 80, 48, 104, 408, 104, 456, 104, 504, 104, 408, 0, 0},
};

// What each kind shows and plays; "nonfile" is no sound. The question is the system box's when
// the image cannot be shown (UTF-8 here).
struct MsgKind {
  const char* image;
  const char* open_sound;
  const char* yes_sound;
  const char* question;
};
constexpr int kMsgKinds = 4;
constexpr MsgKind kMsgKindTable[kMsgKinds] = {
    {"qload_yn.abm", "aa_sys07", "nonfile", "ロードします。よろしいですか？"},
    {"end_yn.abm", "nonfile", "aa_sys03", "終了してもよろしいですか？"},
    {"title_yn.abm", "aa_sys04", "nonfile", "タイトルに戻ります。よろしいですか？"},
    {"cfini_yn.abm", "nonfile", "nonfile", "初期化してもよろしいですか？"},
};
// The kinds by what they confirm.
constexpr int kMsgQuickLoad = 0;
constexpr int kMsgQuit = 1;
constexpr int kMsgTitle = 2;
constexpr int kMsgReset = 3;
