// Process start-up and shutdown, and the program entry that runs them around the main loop.
#pragma once
#include "platform/menu.h"
#include "platform/types.h"

// 1 ready, 0 abort (every failure showed its own box, or none for a second instance).
int AppInit(void* hInstance);
// Releases what exists, in order; safe after a partial AppInit.
void AppShutdown();
// The program entry: start-up, the main loop, shutdown. Returns the exit code (0).
int QorMain();

// The single-instance check; true when this process now holds the lock.
bool CheckSingleInstance();
int InitEnvironment(HWND hwnd, void* hInstance);
// A fresh copy of menu 101.
plat::Menu* LoadMainMenu();
void DestroyMainMenu(plat::Menu* menu);
