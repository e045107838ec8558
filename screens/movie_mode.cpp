#include "screens/movie_mode.h"

#include <algorithm>
#include <cstring>

#include "app/core/app_base.h"
#include "app/core/direct_draw.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "screens/screen_sound.h"
#include "sound/sound_settings.h"

namespace {
CMovieMode* g_pMovieMode = nullptr;
}  // namespace

CDirectShow* MoviePlayer() { return g_pMovieMode ? &g_pMovieMode->Player() : nullptr; }

CMovieMode::CMovieMode() { g_pMovieMode = this; }

CMovieMode::~CMovieMode() {
  if (g_pMovieMode == this) g_pMovieMode = nullptr;
  m_Player.SetThreadRunning(1);
  m_Player.Stop();
}

int CMovieMode::StartThread(HWND hwnd) {
  m_Player.StartThread(hwnd);
  // The handshake returns once the worker is parked at its gate: no time needs to be given to
  // it first, and start-up takes no longer for it.
  m_Player.SetThreadRunning(0);
  return 1;
}

int CMovieMode::Open(const ScreenContext& ctx, const std::string& path, int32_t x, int32_t y) {
  if (!OpenBegin(ctx)) return -1;
  if (!MakeSurface(&m_Surface, kVsWidth, kVsHeight, "Back Surface")) return -1;
  const int32_t in_frame = HoldFrame();
  m_szPath = path;
  m_nX = x;
  m_nY = y;
  Run();
  // A movie that ended just as the window went is stopped too: no worker is left running.
  if (m_Player.IsRunning() || m_Player.ThreadRunFlag()) StopMovie();
  StopVoiceQuietly();
  ReleaseSurfaces();
  RestoreDisplay();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CMovieMode::Enter() {
  BeginEnter();
  if (!StartMovie()) m_bRunning = 0;
}

bool CMovieMode::StartMovie() {
  m_Player.SetPos(m_nX, m_nY);
  if (m_Player.Open(m_szPath) == -1) return false;
  m_Player.Play();
  m_Player.SetThreadRunning(1);
  // The worker draws the video into the window: the loop presents nothing over it.
  m_bPresent = 0;
  return true;
}

void CMovieMode::StopMovie() {
  m_Player.Close();
  m_Player.SetThreadRunning(0);
  m_bPresent = 1;
}

void CMovieMode::OnFrame() {
  if ((m_Player.IsPaused() && !m_Player.GetLoop()) || KeyDown(KEY_CANCEL)) {
    StopMovie();
    m_bRunning = 0;
  }
  plat::sleep_ms(1);
}

void CMovieMode::Paint(int32_t x, int32_t y, int32_t width, int32_t height, int32_t, int32_t, HWND dc) {
  if (m_Player.IsPaused()) return IProgMode::Paint(x, y, width, height, x, y, dc);
  if (m_Player.IsFullSize()) return;
  RECT r{};
  m_Player.GetRect(&r);
  // The video's rectangle within the screen: a position from the script far outside it paints
  // the same bands, without sums that overflow.
  const int32_t left = std::clamp(r.left, 0, kVsWidth), right = std::clamp(r.right, 0, kVsWidth);
  const int32_t top = std::clamp(r.top, 0, kVsHeight), bottom = std::clamp(r.bottom, 0, kVsHeight);
  const int32_t rows = bottom - top;
  if (top > 0) IProgMode::Paint(0, 0, kVsWidth, top, 0, 0, dc);
  if (kVsHeight - bottom > 0) IProgMode::Paint(0, bottom, kVsWidth, kVsHeight - bottom, 0, bottom, dc);
  if (left > 0 && rows > 0) IProgMode::Paint(0, top, left, rows, 0, top, dc);
  if (kVsWidth - right > 0 && rows > 0) IProgMode::Paint(right, top, kVsWidth - right, rows, right, top, dc);
}

void CMovieMode::PausedPlayer::CopyFrame(CBuffer* dst) {
  CDirectDraw* dd = g_App.m_pDirectDraw;
  if (!dst || !dst->m_pcPix || !dd || !dd->MoviePixels()) return;
  // No tick may be drawing into the frame while it is read.
  const int32_t run = m_Player.ThreadRunFlag();
  if (run) m_Player.SetThreadRunning(0);
  RECT r{};
  m_Player.GetRect(&r);
  // The frame where the window shows it, clipped to the buffer.
  const int64_t x0 = std::max<int64_t>(0, r.left), x1 = std::min<int64_t>(dst->Width(), int64_t(r.left) + dd->MovieWidth());
  for (int64_t row = 0; row < dd->MovieHeight() && x1 > x0; ++row) {
    const int64_t y = int64_t(r.top) + row;
    if (y < 0 || y >= dst->Height()) continue;
    const uint8_t* src = dd->MoviePixels() + size_t(row) * size_t(dd->MoviePitch()) + size_t(x0 - r.left) * 4;
    std::memcpy(dst->m_pcPix + size_t(y) * size_t(dst->m_nPitch) + size_t(x0) * 4, src, size_t(x1 - x0) * 4);
  }
  if (run) m_Player.SetThreadRunning(1);
}

void SilenceMoviePlayer() {
  CDirectShow* movie = MoviePlayer();
  if (!movie) return;
  // Silent at the audio control, its own level kept: with the music on a level reaches the
  // control and is stored, with it off it is only stored.
  const int32_t level = movie->GetVolume();
  const int32_t on = g_bBgmOn;
  g_bBgmOn = 1;
  movie->SetVolume(100);
  g_bBgmOn = 0;
  movie->SetVolume(level);
  g_bBgmOn = on;
}
