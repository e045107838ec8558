// The typewriter: the text of one script line put into the current message window cell by cell
// at the player's speed, with its escapes, speaker names, Japanese line breaking, line and page
// waits; and the instant reprint of a page's text.
#pragma once
#include <cstdint>
#include <string>

class CUBitBlt;
struct CMsgWindow;

// Tick of the last typed cell.
extern uint32_t g_dwLastCharTime;
// 1 after a text ended with the no-wait escape: the next text line continues the page.
extern int32_t g_bTextInline;
// The page text holds at most this many bytes.
constexpr size_t kMaxPageText = 65535;
// The text of the page in the window, the speaker of the line, the depth of open brackets.
extern std::string g_pszPageText;
extern std::string g_szSpeakerName;
extern int32_t g_nBracketDepth;

// One step (does nothing unless the head of the scene action queue is the text action).
void UpdateMessageText();

// Redraws the current window and prints the text again without typing (null: the page text).
void PrintWindowText(const char* text, int present);
// Prints the text at the window's cursor with the typewriter's rules, instantly.
void DrawWindowString(CMsgWindow* w, const char* text);
// The speaker name: in the name box (box 1) or inline in 【】 (box 0).
void DrawNameLabel(const std::string& name, CMsgWindow* w, CUBitBlt* collector, int home, int box);

// Line breaking, shared with the backlog's layout measurement. Codes are lead * 256 + trail.
bool IsHangingPunct(uint32_t code);
bool IsConditionalHanger(uint32_t code);
bool IsOpeningBracket(uint32_t code);
// The code of the cell at p: lead * 256 + trail, or the byte * 256 for a lone byte; 0 at the end.
uint32_t CellCode(const char* p, size_t avail);
// Whether the line wraps after a cell that left the cursor at `column`; next points at the next
// cell with `avail` bytes before the text's end.
bool WrapAfterCell(const char* next, size_t avail, int32_t column, int32_t chars_per_line);
// Bytes of the cell at p: 2, or 1 when only one byte is left.
inline size_t CellBytes(size_t avail) { return avail >= 2 ? 2 : avail; }

// Appends to the page text, never past kMaxPageText, cut on a character boundary.
void AppendPageText(const char* text, size_t n);
// The page text followed by the part of the current text typed so far (what a redraw shows).
std::string PageTextWithTyped();
// Voice names the typewriter reads after the voice escape.
constexpr size_t kMaxVoiceEscape = 16;
// The speaker name's field holds 63 bytes and its NUL.
constexpr size_t kMaxSpeakerName = 63;
