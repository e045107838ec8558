// The presenter of the scaled full screen: the picture is uploaded into the window's picture
// rectangle by rectangle and shown as the largest 16:9 rectangle that fits the desktop, with
// linear filtering and black bars around it.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CScreenPresenter {
 public:
  // 1 ready, 0 failed.
  int Create(HWND hwnd, int32_t desktop_width, int32_t desktop_height);
  // Uploads w x h pixels from (sx, sy) of a 1280x720 32-bit top-down source to (dx, dy) of the
  // picture and presents it; 0 when there is nothing to draw or the presenter is not ready.
  int Draw(const uint8_t* source, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
  void Release();
  RECT PictureRect() const { return RECT{m_nLeft, m_nTop, m_nLeft + m_nWidth, m_nTop + m_nHeight}; }

  HWND m_hWnd = nullptr;
  int32_t m_nTextureWidth = 0, m_nTextureHeight = 0;
  int32_t m_nLeft = 0, m_nTop = 0;
  int32_t m_nWidth = 0, m_nHeight = 0;
  int32_t m_bReady = 0;
};

// The picture rectangle for a desktop of w x h: the largest 16:9 rectangle, centred.
RECT ScaledPictureRect(int32_t w, int32_t h);
