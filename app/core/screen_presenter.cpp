/*
 * Fits the 1280x720 picture into the desktop and copies parts of it to the window. Create works
 * out the placement and sets m_bReady, which Draw requires and Release clears. Draw clips its
 * rectangle to the picture before handing it to the platform.
 */
#include "app/core/screen_presenter.h"

#include <algorithm>

#include "platform/window.h"

RECT ScaledPictureRect(int32_t W, int32_t H) {
  // The full width is tried first: 1920x1200 gives 1920x1080 with 60 rows above. For 2560x1080
  // that would need 1440 rows, so the height decides and gives 1920x1080 with 320 columns on the
  // left.
  int32_t width = W, height = static_cast<int32_t>(int64_t(W) * 720 / 1280);
  if (height >= H) {
    width = static_cast<int32_t>(int64_t(H) * 1280 / 720);
    height = H;
  }
  int32_t left = (W - width) / 2, top = (H - height) / 2;
  return RECT{left, top, left + width, top + height};
}

int CScreenPresenter::Create(HWND hwnd, int32_t W, int32_t H) {
  if (!hwnd || W <= 0 || H <= 0) return 0;
  RECT r = ScaledPictureRect(W, H);
  m_hWnd = hwnd;
  m_nLeft = r.left;
  m_nTop = r.top;
  m_nWidth = r.right - r.left;
  m_nHeight = r.bottom - r.top;
  // The smallest power of two covering the picture, square.
  int32_t tw = 2, th = 2;
  while (tw < 1280) tw *= 2;
  while (th < 720) th *= 2;
  m_nTextureWidth = m_nTextureHeight = std::max(tw, th);
  m_bReady = 1;
  return 1;
}

int CScreenPresenter::Draw(const uint8_t* source, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                           int32_t dy) {
  if (!m_bReady || w == 0 || h == 0 || !source) return 0;
  auto clamp = [](int32_t v, int32_t hi) { return std::clamp(v, 0, hi); };
  sx = clamp(sx, 1280);
  dx = clamp(dx, 1280);
  sy = clamp(sy, 720);
  dy = clamp(dy, 720);
  // A rectangle is kept inside the picture on both sides, so nothing past a row is read.
  w = std::min({clamp(w, 1280), 1280 - sx, 1280 - dx});
  // With sy 700 and h 50, only 20 rows remain.
  h = std::min({clamp(h, 720), 720 - sy, 720 - dy});
  if (w <= 0 || h <= 0) return 0;
  plat::blit_to_window(m_hWnd, source, 1280, 720, 1280 * 4, dx, dy, w, h, sx, sy);
  return 1;
}

void CScreenPresenter::Release() { m_bReady = 0; }
