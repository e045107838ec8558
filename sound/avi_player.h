// An AVI shown straight over the main window (the `avi` command): it plays over the whole client
// area until StopAvi, the last picture staying when the file ends.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"

// The device of the AVI being shown, 0 when none.
extern int32_t g_nAviDevice;

// Opens and starts the file (engine path) over the window: 0, or the device's error code (the
// id variable then keeps its value, or is 0 when the device opened but could not be placed).
int32_t PlayAvi(HWND hwnd, int32_t* device, const std::string& path);
// Stops and closes the recorded device: 0, or the error code after its box (the device stays
// recorded). Nothing to do with none.
int32_t StopAvi();
