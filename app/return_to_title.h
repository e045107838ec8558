// Menu command 112: back to the title script after the player's yes.
#pragma once
#include "platform/types.h"

void ReturnToTitle(HWND hwnd);
