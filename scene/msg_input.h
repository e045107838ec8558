// The message screen's handlers of the decide button, clicks, cancel, keys, and the cursor in
// game coordinates with the full-screen menu bar that follows it.
#pragma once
#include <cstdint>

#include "platform/types.h"

// The decide button pressed, the click when it is released (0: emulated by auto mode), the cancel
// button (right button or cancel key).
void OnMsgButtonDown();
void OnMsgClick(int32_t source);
void OnMsgCancel();
// One abstract key bit (CKeyManager): cancel, up, down, skip, the page keys, Home and End.
void OnMsgKey(uint32_t key);
// 0 when the game window is not the active window; else the cursor in game coordinates and 1.
// In full screen the menu bar is attached while the cursor touches the top band.
int UpdateMenuBarByCursor(HWND hwnd, int32_t* x, int32_t* y);
void GetMousePos(int32_t* x, int32_t* y);
// A click stops the voice when the setting asks for it.
void StopVoiceOnClick();
// The quick load of slot 100, asked first, while loading is allowed: 1 when a game was loaded.
int QuickLoad();
