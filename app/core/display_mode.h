// The three display modes, the switches between them, and the mapping of points between the
// window's client area and the 1280x720 picture.
#pragma once
#include <cstdint>

#include "gfx/display_caps.h"
#include "platform/types.h"

// The display mode: 0 a window, 1 the scaled full screen, 2 the centred full screen. A setting
// saved as word 0 of system.dat by the settings, which sit above the display code.
extern int32_t g_nScreenMode;
// After each display-mode switch: the save screen moves a comment being typed to the edit box of
// the new mode (told whether the new mode is other than 1). Set by the shell; null does nothing.
extern void (*g_pfnSwitchEditWindow)(int to_box_100);

// The switches: the user's (from mode 2, through mode 0 first) and the start's and activation's.
void SetScreenMode(HWND hwnd, int mode);
void SetFullScreen(HWND hwnd, int mode);
// The scaled presenter draws the rectangle collected since the last call (display mode 1 only).
void PresentScreen();
// The whole picture to the window again (WM_PAINT).
void PaintWindow();
// The window in the middle of the desktop, at the size of the picture with its frame and menu.
void CentreMainWindow();

// 0 unchanged, 1 changed.
int ChangeWindowStyle(uint32_t clear, uint32_t set);
int CreateScreenPresenter();
// The desktop against the listed display mode at index (the one it had when full screen began):
// 1 when it still has that size; otherwise the window is placed again, centred on the desktop as
// it is now, and 1, or 0 when the desktop's mode cannot be read.
int CheckDesktopResolution(int index);
// The start in a saved full-screen mode, run while the engine data is set up.
void FullScreenStart();

// Client point to picture point and back, in the current display mode.
void WindowToGame(POINT& pt);
void GameToWindow(POINT& pt);
void GetCursorGamePos(POINT& out);
void QueryCursorGamePos(POINT& out);
int SetCursorGamePos(POINT logical);
int SetCursorGameXY(int32_t x, int32_t y);
// Glides the cursor to a picture point when the smooth cursor is on and the window is active.
void StartCursorGlide(POINT logical);
// Where the picture sits in the client area in the current mode.
RECT CurrentPictureRect();
