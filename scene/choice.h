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
constexpr size_t kMaxChoiceLabel = 255;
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
void GlideCursorToFirstChoice();
// The choice table, made and freed with the engine data.
void InitChoiceTables();
void ReleaseChoiceTables();
void GlideCursorIfChoosing();

// The choice line of a script: every item laid out at the window's text cursor, the labels
// between the slashes taken (p at the first '/'); 1 when the list was closed and the choice wait
// entered. Draws nothing.
int LayoutChoiceList(CMsgWindow* w, const char* p, std::vector<std::string>* labels);
// Choice i's rectangle on the screen (right and bottom exclusive); empty when i is no choice.
RECT ChoiceRect(const CMsgWindow* w, int32_t i);
// Screen positions summed from window, item and button fields, kept within 32 bits.
inline int32_t SatSum(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// Whether the point lies in the rectangle, its right and bottom edges included.
inline bool PointInInclusive(const RECT& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}
// The part of the window's frame image that lies under the screen rectangle, drawn over the
// display screen at the given alpha.
void DrawFramePart(const CMsgWindow* w, const RECT& screen_rect, int32_t alpha);
// The button layer of a button select: the scene, the system sprites and every script button
// with its caption on the display screen, presented whole.
void RedrawButtonLayer();
// Script button i's hit rectangle (x .. x + width - 1, one look high), or false when it has none.
bool ScriptButtonRect(size_t i, RECT* out);

struct CButtonSprite;
// A system button's rectangle on the screen (window position plus button position, one look
// high; right and bottom exclusive).
RECT SystemButtonRect(const CMsgWindow* w, const CButtonSprite& b);
bool IsAutoModeButton(const CButtonSprite& b);
// Hidden system buttons (state 3) are never hit nor drawn.
constexpr int8_t kSysButtonHidden = 3;
