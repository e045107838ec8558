// A modal screen's own surfaces: fixed-size 32-bit top-down heap buffers, each named in the box
// that reports it could not be made.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CBuffer;

// Makes the surface; when that fails shows "NAME の作成に失敗しました。" captioned "メッセージ" (owner
// the window) and answers false.
bool MakeScreenSurface(CBuffer* surface, int32_t width, int32_t height, const char* name, HWND owner);

// How a surface's pixels are allocated (CBuffer::Create): tests put one in that fails, to see
// each screen's failure path; null goes back to the buffer's own.
using SurfaceAllocFn = int (*)(CBuffer* surface, int32_t width, int32_t height);
void SetSurfaceAllocator(SurfaceAllocFn fn);
