#include "app/core/direct_draw.h"

#include <algorithm>

#include "platform/window.h"

// The movie surface arrives with the movie player.
int CDirectDraw::Create(HWND hwnd) {
  m_hWnd = hwnd;
  m_dmDesktop = DevModeA{};
  m_dmDesktop.dmSize = 156;
  m_dmDesktop.dmPelsWidth = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenWidth));
  m_dmDesktop.dmPelsHeight = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenHeight));
  m_dmDesktop.dmBitsPerPel = static_cast<uint32_t>(plat::desktop_bits_per_pixel());
  m_dmDesktop.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  CLockGuard lock(&m_Lock);
  m_Collected.clear();
  m_Listed.clear();
  m_nModeCount = 0;
  for (const plat::DisplayMode& m : plat::display_modes()) EnumModesProc(m);
  BuildModeList();
  return 1;
}

void CDirectDraw::Release() {
  CLockGuard lock(&m_Lock);
  m_Collected.clear();
  m_Listed.clear();
  m_nModeCount = 0;
}

void CDirectDraw::EnumModesProc(const plat::DisplayMode& m) {
  CLockGuard lock(&m_Lock);
  if (uint32_t(m.bits_per_pixel) != m_dmDesktop.dmBitsPerPel || m.width < m.height || m.width < 1280 || m.height < 720)
    return;
  for (const plat::DisplayMode& c : m_Collected)
    if (c.width == m.width && c.height == m.height) return;
  m_Collected.push_back(m);
  m_nModeCount += 1;
}

void CDirectDraw::BuildModeList() {
  CLockGuard lock(&m_Lock);
  // The key of a mode is width x 65536 + height as an unsigned 32-bit value.
  auto key = [](const plat::DisplayMode& m) { return uint32_t(m.width) * 65536u + uint32_t(m.height); };
  std::vector<uint32_t> keys;
  for (const plat::DisplayMode& m : m_Collected) keys.push_back(key(m));
  std::sort(keys.begin(), keys.end());
  m_Listed.clear();
  for (uint32_t k : keys)
    for (const plat::DisplayMode& m : m_Collected)
      if (key(m) == k) {
        m_Listed.push_back(m);
        break;
      }
}

void CDirectDraw::GetMode(int32_t index, int32_t* width, int32_t* height) {
  CLockGuard lock(&m_Lock);
  if (index < 0 || size_t(index) >= m_Listed.size()) return;
  if (width) *width = m_Listed[size_t(index)].width;
  if (height) *height = m_Listed[size_t(index)].height;
}

int32_t CDirectDraw::FindMode(int32_t width, int32_t height) {
  CLockGuard lock(&m_Lock);
  for (size_t i = 0; i < m_Listed.size(); ++i)
    if (m_Listed[i].width == width && m_Listed[i].height == height) return static_cast<int32_t>(i);
  return -1;
}
