/*
 * Keeps the list of display modes able to show the 1280x720 picture and the pixel buffer for movie
 * frames, both under one lock. Create records the desktop, filters the platform's modes through
 * EnumModesProc and has BuildModeList sort them; GetMode and FindMode use indices into the sorted
 * list. CreateMovieSurface must succeed before BlitMovieFrame has anything to copy. Create calls
 * methods that take the lock again while it holds it, so the lock has to be recursive.
 */
#include "app/core/direct_draw.h"

#include <algorithm>

#include <new>

#include "app/core/app_base.h"
#include "platform/cp932.h"
#include "platform/window.h"

namespace {
// A surface larger than this is refused like one the driver cannot make.
constexpr int64_t kMaxMovieSurfaceBytes = int64_t(8192) * 8192 * 4;
}  // namespace

int CDirectDraw::Create(HWND hwnd) {
  m_hWnd = hwnd;
  m_bReady = true;
  m_dmDesktop = DevModeA{};
  m_dmDesktop.dmSize = 156;
  m_dmDesktop.dmPelsWidth = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenWidth));
  m_dmDesktop.dmPelsHeight = static_cast<uint32_t>(plat::system_metric(plat::Metric::ScreenHeight));
  // Has to be filled before the enumeration below, which compares each mode with this depth.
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
  m_bReady = false;
  m_MoviePixels.clear();
  // Clearing alone keeps the capacity; this asks for the memory back, 3,686,400 bytes for a
  // 1280x720 movie.
  m_MoviePixels.shrink_to_fit();
  m_nMoviePitch = m_nMovieWidth = m_nMovieHeight = 0;
  m_Collected.clear();
  m_Listed.clear();
  m_nModeCount = 0;
}

void CDirectDraw::EnumModesProc(const plat::DisplayMode& m) {
  CLockGuard lock(&m_Lock);
  // With matching depth, 1920x1080 passes, 1024x768 is too narrow and 1080x1920 is portrait.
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
  // Sorting the keys orders by width first: 1280x720 gives 83886800, 1280x1024 gives 83887104 and
  // 1920x1080 gives 125830200.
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
  // A bad index leaves the outputs untouched, so callers preset them, as CheckDesktopResolution
  // does with 0.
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

int CDirectDraw::CreateMovieSurface(int32_t width, int32_t height) {
  CLockGuard lock(&m_Lock);
  // The old surface goes first, so a failure leaves none, and pointers from MoviePixels end here.
  m_MoviePixels.clear();
  m_MoviePixels.shrink_to_fit();
  m_nMoviePitch = m_nMovieWidth = m_nMovieHeight = 0;
  // Worked out in 64 bits: 40000x40000 needs 6,400,000,000 bytes, which would wrap in 32 bits and
  // could slip under the limit of 268,435,456.
  const int64_t bytes = int64_t(width) * height * 4;
  bool made = width > 0 && height > 0 && bytes <= kMaxMovieSurfaceBytes;
  if (made) {
    try {
      m_MoviePixels.assign(size_t(bytes), 0);
    } catch (const std::bad_alloc&) {
      made = false;
    }
  }
  if (!made) {
    ShowWarning(SJ("CreateSurface()のエラーです。\nビデオカードドライバを最新の物に更新してください。\n"
                   "詳細は各ビデオカードまたはビデオカードドライバの製造元にお問い合わせください。"));
    return 0;
  }
  m_nMoviePitch = width * 4;
  m_nMovieWidth = width;
  m_nMovieHeight = height;
  return 1;
}

void CDirectDraw::BlitMovieFrame(HWND target, int32_t width, int32_t height, int32_t x, int32_t y) {
  CLockGuard lock(&m_Lock);
  if (m_MoviePixels.empty()) return;
  // Every display mode shows the window's picture, scaled or placed by the platform, so the
  // scaled presenter's copy and the window's copy are one copy here; it reads the surface with
  // its own pitch and size, never as a whole screen.
  plat::blit_to_window(target ? target : m_hWnd, m_MoviePixels.data(), m_nMovieWidth, m_nMovieHeight,
                       m_nMoviePitch, x, y, width, height, 0, 0);
}
