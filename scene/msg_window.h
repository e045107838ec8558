// The message windows: the window table the script makes with `wnd`, the backlog's layout
// window, how a window is drawn (frame, system buttons, name box), outlined glyphs, and taking
// every window off the screen and bringing it back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/buffer.h"
#include "platform/types.h"
#include "scene/sprite.h"

class CUBitBlt;

// Window states.
constexpr int32_t kWndHidden = 0;   // hidden by the player, or prepared for text and not drawn yet
constexpr int32_t kWndShown = 1;
constexpr int32_t kWndDefined = 2;  // defined, not shown

// Screens by number as the window drawing takes them: 0 previous, 1 composition, 2 scene,
// 3 display (any other source: composition; any other destination: display).
constexpr int kScrPrevious = 0;
constexpr int kScrCompose = 1;
constexpr int kScrScene = 2;
constexpr int kScrDisplay = 3;

// Counters are kept wider than the saved game's bytes so that no script value wraps them.
struct CMsgWindow {
  int32_t m_sX = 0, m_sY = 0;
  int32_t m_sWidth = 0, m_sHeight = 0;
  int32_t m_cTint = 0;  // percent; only the backlog uses it
  int32_t m_cState = kWndDefined;
  int32_t m_sCurX = 0, m_sCurY = 0;  // relative to the window
  int32_t m_cColumn = 0, m_cLine = 0;
  int32_t m_cCharSpacing = 0, m_cLineSpacing = 0;
  int32_t m_cCharsPerLine = 0, m_cLinesPerPage = 0;
  int32_t m_sHomeX = 0, m_sHomeY = 0;
  uint8_t m_byTintR = 0, m_byTintG = 0, m_byTintB = 0;
  uint8_t m_byUnused = 0;  // never set; saved games carry it
  int32_t m_sAreaX = 0, m_sAreaY = 0, m_sAreaW = 0, m_sAreaH = 0;
  int32_t m_cOpacity = 0;
  CSprite m_Frame;        // x, y: offset of the image inside the window
  CSprite m_PageIcon;     // page-wait icon; cells stacked vertically, square
  int32_t m_nPageIconMode = 0;  // -1: placed at the end of the text; 0: fixed at its x, y
  CSprite m_LineIcon;     // line-wait icon; always placed at the end of the text
  std::vector<std::unique_ptr<CButtonSprite>> m_Buttons;  // the system buttons, in list order

  bool HasFrame() const { return !m_Frame.m_Pixels.empty() && m_Frame.m_sWidth > 0 && m_Frame.m_sHeight > 0; }
  // One line of text: line spacing + g_nFontSize; one cell: character spacing + g_nFontWidth.
  int32_t LineAdvance() const;
  int32_t CharAdvance() const;
  // The window's rectangle on the screen (right and bottom exclusive, kept within 32 bits).
  RECT Rect() const;
  // Cursor to the home point, column and line 0.
  void Home();
};

// The window table made by `wnd` with a count (empty: none made yet).
extern std::vector<std::unique_ptr<CMsgWindow>> g_ppMsgWindow;
// Most windows one table may hold.
constexpr int32_t kMaxMsgWindows = 256;
// A new table of n windows in state 2 (below 1: the box and one window); the old table is freed
// and the current window becomes 0.
void MakeMsgWindowTable(int32_t n);
// The current window's index; -1: none.
extern int32_t g_nCurMsgWindow;
// The current window, or null when there is none or the index is outside the table.
CMsgWindow* CurrentMsgWindow();
CMsgWindow* MsgWindowAt(int64_t i);

// The backlog's layout window (`wbl`), made at set-up.
extern std::unique_ptr<CMsgWindow> g_pLogWindow;
// The five backlog buttons: older page, newer page, oldest page, newest page, close.
extern std::vector<std::unique_ptr<CButtonSprite>> g_ppLogButton;

// The window's images as `wnd` loads them from the GRP archive (no tone, no expansion). A
// failed load has had the loader's box and leaves the part empty.
// The frame: false when the image could not be had (the sprite is then empty).
bool LoadWindowFrame(CSprite* frame, const std::string& name_sjis);
// A wait icon: a still image of square cells stacked downward; frame sets are refused.
bool LoadWaitIcon(CSprite* icon, const std::string& name_sjis);
// A system button of three stacked looks with its optional indicator (null when the image
// could not be had).
std::unique_ptr<CButtonSprite> MakeWindowButton(const std::string& image_sjis, const std::string& command,
                                                int32_t x, int32_t y, const std::string& indicator_sjis,
                                                int32_t ix, int32_t iy);
// Empties a sprite record: name, pixel blocks, cells.
void ClearSpriteImage(CSprite* spr);
// The button under a screen point (edges included), the last in list order; null when none.
CButtonSprite* WindowButtonAt(CMsgWindow* w, int32_t x, int32_t y);
// The look a window button shows when it is not under the cursor.
int32_t RestingLook(const CButtonSprite& b);

// An image of the name box and the cells, decoded to 32 bits with the file's headers.
struct CCellSurface {
  CBuffer m_Buf;
  std::vector<uint8_t> m_Pixels;
  uint8_t m_abyFileHeader[14] = {};
  uint8_t m_abyInfoHeader[40] = {};
  int32_t m_bLoaded = 0;
  int32_t Width() const;
  int32_t Height() const;
};

// The name box offset inside a window and its size when no image gives one.
constexpr int32_t kNameBoxX = 222;
constexpr int32_t kNameBoxY = 63;
constexpr int32_t kNameBoxW = 304;
constexpr int32_t kNameBoxH = 96;
// The name box's size: the name cell's when loaded, else the name window image's, else 304 x 96.
void NameBoxSize(int32_t* w, int32_t* h);
// The height of the name window image (96 when there is none).
int32_t NameWindowHeight();

// Glyph colours (g_crText, g_crOutline in scene/compose.h): text 0x00RRGGBB; outline colour in
// the low 24 bits, width in the top byte.
inline int32_t OutlineWidth(uint32_t outline) { return static_cast<int32_t>(outline >> 24); }

// Start-up loads of the name box and the cells (messages captioned "メッセージ").
void LoadNameWindow();
void LoadNameCell();
void LoadMsgCell();
void ReleaseNameAndCells();
// "<program folder>grp/<name>" whole, else the GRP archive member; false when neither exists.
bool LoadGrpFilePlain(const std::string& name_sjis, std::vector<uint8_t>* out);

// Redraws the window's rectangle on the destination: the backdrop, the frame at the window
// opacity, the system buttons by the cursor, the name box.
void DrawMsgWindowFrame(int src_screen, CMsgWindow* w, int dst_screen);
// Rebuilds the layers first when `ef` took them down; presents when asked.
void RedrawMsgWindow(CMsgWindow* w, int src_screen, int present);
// src null: the previous screen, or the composition screen while a raster effect runs.
void DrawNameBox(CMsgWindow* w, uint8_t* dst, const uint8_t* src);
// Copies the rectangle (in the current window's frame coordinates) from the composition screen
// onto dst at dst_rect and blends the frame part over it at the window opacity.
void RestoreWindowRect(const RECT& frame_rect, uint8_t* dst, const RECT& dst_rect);
// One two-byte cell (a character, or '@'/'\\' and a digit) with its outline on the display.
void DrawOutlinedChar(const char* cell, int32_t x, int32_t y);
void DrawOutlinedCharInWindow(const char* cell);
// 1: every window and system sprite off the screen; 0: back again (text reprinted).
void HideMsgLayer(int down);
// A click brings windows the player hid back: 1 when it did (the click is used up).
int ShowHiddenWindows(int real_click);
// The window part of a window clear (types 1 and 2) at the head of the queue: the cursor home,
// the layers brought back when `ef` took them down, the window redrawn and presented.
void ClearMsgWindowForAction();
// Restores the line-wait (or page-wait) icon's rectangle from the composition screen, the frame
// part under it blended again, and presents it; grow widens it by the outline width.
void RestoreWaitIcon(CMsgWindow* w, const CSprite& icon, int32_t grow);

// The window tables the engine data set-up makes and frees.
void InitMsgWindowTables();
void ReleaseMsgWindowTables();
// The name window and the two cells, loaded once before the brand logo and freed at teardown.
void LoadFirstSetupImages();
void ReleaseFirstSetupImages();
// True when at least one message window is shown.
bool AnyMsgWindowShown();
// The message windows as the scene runner and the commands reach them: the window table reset
// of a return to the title, the current window's reset after a load and its text home (backlog
// clear), the windows hidden by the user, the line-wait icon restored for a skip, and the page
// clear a skip performs.
void ResetMsgWindowsForTitle();
void ResetCurrentMsgWindow();
void HomeCurrentMsgWindowText();
int CurrentMsgWindowHiddenByUser();
int AnyMsgWindowHiddenByUser();
void RestoreLineWaitIcon();
void ClearCurrentMsgWindowPage();
// A window clear set as the head of the scene action queue.
void QueueWindowClear();
// The message font on the display screen; the glyph advance measured for it.
int32_t SelectMessageFont(const std::string& face_sjis, int32_t size);
