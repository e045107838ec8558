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

 private:
  // Collects a mode the screen offers when it could show the picture: the desktop's depth,
  // landscape, at least 1280x720, and each size once (refresh rates do not count).
  void EnumModesProc(const plat::DisplayMode& mode);
  // The collected modes ordered by width, then height.
  void BuildModeList();

  HWND m_hWnd = nullptr;
  CCriticalSection m_Lock;
  DevModeA m_dmDesktop;
  std::vector<plat::DisplayMode> m_Collected;
  std::vector<plat::DisplayMode> m_Listed;
  int32_t m_nModeCount = 0;
};
