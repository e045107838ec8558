// The display-mode list and movie surface holder.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx/display_caps.h"
#include "platform/critical_section.h"
#include "platform/types.h"

class CDirectDraw {
 public:
  // 1 ready, 0 failed.
  int Create(HWND hwnd);
  void Release();
  // Width and height of the listed mode at the index; nothing is written past the end.
  void GetMode(int32_t index, int32_t* width, int32_t* height);
  // The index of the first listed mode of that size, or -1.
  int32_t FindMode(int32_t width, int32_t height);
  int32_t ModeCount() const { return m_nModeCount; }
  // Whether Create made the holder (and Release has not let it go).
  bool Ready() const { return m_bReady; }

  // The surface movie frames are decoded into (32-bit, B,G,R,X rows, cleared when made), made
  // again for each movie: 1, or 0 after its box.
  int CreateMovieSurface(int32_t width, int32_t height);
  // The movie frame w x h from (0, 0) of the surface to (x, y) of the window's picture (target
  // null: the holder's window), clipped to both.
  void BlitMovieFrame(HWND target, int32_t width, int32_t height, int32_t x, int32_t y);
  uint8_t* MoviePixels() { return m_MoviePixels.empty() ? nullptr : m_MoviePixels.data(); }
  int32_t MoviePitch() const { return m_nMoviePitch; }
  int32_t MovieWidth() const { return m_nMovieWidth; }
  int32_t MovieHeight() const { return m_nMovieHeight; }

 private:
  // Collects a mode the screen offers when it could show the picture: the desktop's depth,
  // landscape, at least 1280x720, and each size once (refresh rates do not count).
  void EnumModesProc(const plat::DisplayMode& mode);
  // The collected modes ordered by width, then height.
  void BuildModeList();

  HWND m_hWnd = nullptr;
  bool m_bReady = false;
  std::vector<uint8_t> m_MoviePixels;
  int32_t m_nMoviePitch = 0, m_nMovieWidth = 0, m_nMovieHeight = 0;
  CCriticalSection m_Lock;
  DevModeA m_dmDesktop;
  std::vector<plat::DisplayMode> m_Collected;
  std::vector<plat::DisplayMode> m_Listed;
  int32_t m_nModeCount = 0;
};
