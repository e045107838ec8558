// The player's decisions in the game screen: text choices in the current window, the script's
// graphical buttons, and the message window's system buttons. Answers go to "reg".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct CMsgWindow;

struct CSelectItem {
  int32_t x = 0, y = 0;  // relative to the current window
  int32_t width = 0, height = 0;
  int32_t unused1 = 0, unused2 = 0;
  std::string label;  // at most 255 bytes
};
constexpr int kMaxChoices = 15;
extern CSelectItem g_apSelectItem[kMaxChoices];
extern int32_t g_nChoiceCount;
extern int32_t g_nChoiceHover;
extern int32_t g_bChoiceDim;
constexpr uint32_t kChoiceGrey = 0xC0C0C0;

// The labels of a choice line laid out in the current window, drawn, and the choice wait set.
// void HandOverChoiceList(labels, complete);  (script/handover.h)
void SetResultInt(int32_t value);
void DrawChoiceList(CMsgWindow* w, int src_screen, int present);
void SelectChoice(CMsgWindow* w, int32_t old_index, int32_t new_index, RECT* out);
// A real click in the choice wait that hit no system button.
void TakeChoice();
int OnSelectButtonClick(int press_only);
int HitSystemButton(int act, int press_only);
// void GlideCursorToFirstChoice();  (app/seams.h)
void GlideCursorIfChoosing();
