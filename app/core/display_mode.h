// The three display modes, the switches between them, and the mapping of points between the
// window's client area and the 1280x720 picture.
#pragma once
#include <cstdint>

#include "gfx/display_caps.h"
#include "platform/types.h"


// 0 unchanged, 1 changed.
int ChangeWindowStyle(uint32_t clear, uint32_t set);
int CreateScreenPresenter();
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
