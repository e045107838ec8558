// Rectangle copies between two 1280 x 720 x 32 screens at the same place (inclusive rectangles).
#pragma once
#include <cstdint>

#include "platform/types.h"

// Copies rect, or the fallback when rect is null; nothing when the source is null.
void CopyScreenRect(const RECT* rect, const uint8_t* src, uint8_t* dst, const RECT& fallback);
void RestoreScreenRect(const RECT& rect, uint8_t* dst, const uint8_t* src);
