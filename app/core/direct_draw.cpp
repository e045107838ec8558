#include "app/core/direct_draw.h"

// The display-mode list and the movie surface arrive with the display layer.
int CDirectDraw::Create(HWND) { return 1; }
void CDirectDraw::Release() {}
