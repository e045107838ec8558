#include "sound/direct_show.h"

#include <new>
#include <optional>

#include "app/core/app_base.h"
#include "app/core/direct_draw.h"
#include "platform/clock.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/media/media_stream.h"
#include "sound/sound_player.h"
#include "sound/sound_settings.h"

namespace {

constexpr uint32_t kTickMs = 30;
constexpr int kMaxUpdates = 256;
// What the audio control answers to a volume outside its range.
constexpr int32_t kVolumeRefused = int32_t(0x80070057u);

std::string init_error(const char* call) {
  return SJ("ムービーの初期化エラーです。\n") + SJ(call) + SJ("\nドライバを最新の物に更新してください。");
}

}  // namespace

CDirectShow::CDirectShow() = default;

CDirectShow::~CDirectShow() {
  // The worker runs this object's tick: it ends before the object does.
  Stop();
}

int32_t CDirectShow::StartThread(HWND hwnd) {
  m_hWnd = hwnd;
  m_pDirectDraw = g_App.m_pDirectDraw;
  m_nVolume = g_nBgmVolume;
  return Start();
}

void CDirectShow::SetThreadRunning(int32_t flag) {
  m_bRun.store(flag);
  while (m_bInTick.load()) plat::sleep_ms(1);
  if (m_bRun.load()) m_Gate.Unpark();
  else m_Gate.Park();
}

uint32_t CDirectShow::Run() {
  for (;;) {
    const uint32_t wait = RunOneTick();
    if (WaitStop(wait)) return 0;
  }
}

uint32_t CDirectShow::RunOneTick() {
  // A parked worker only waits out its tick.
  if (m_Gate.Parked()) return kTickMs;
  m_bInTick.store(1);
  uint32_t wait;
  {
    CLockGuard lock(&m_Lock);
    const uint32_t t0 = plat::time_ms();
    if (m_bRun.load() == 1 && g_App.m_nAppState != 4) UpdateFrame();
    const uint32_t elapsed = plat::time_ms() - t0;
    wait = elapsed > kTickMs ? 0 : kTickMs - elapsed;
  }
  m_bInTick.store(0);
  return wait;
}

int32_t CDirectShow::UpdateFrame() {
  if (m_bPaused.load() || !m_bHasVideo.load() || !m_bVideoReady.load()) return 0;
  if (!m_pStream) return 0;
  plat::media::Sample r = plat::media::Sample::Pending;
  for (int i = 0; i < kMaxUpdates && r == plat::media::Sample::Pending; ++i) r = m_pStream->Update();
  switch (r) {
    case plat::media::Sample::Frame:
      DrawFrame();
      return 1;
    case plat::media::Sample::EndOfStream:
      if (m_bLoop.load() == 1) {
        Pause();
        SeekMs(0);
        Play();
        return 1;
      }
      // The last frame stays; the movie screen reads the pause as the end.
      Pause();
      return 0;
    default:
      return 1;
  }
}

void CDirectShow::DrawFrame() {
  if (m_pDirectDraw) m_pDirectDraw->BlitMovieFrame(m_hWnd, m_nWidth, m_nHeight, m_nX.load(), m_nY.load());
}

int32_t CDirectShow::Open(const std::string& path) {
  if (!m_pDirectDraw || !m_pDirectDraw->Ready()) {
    ShowWarning(SJ("DirectDrawオブジェクト作成に失敗しています。\nムービー再生を中止します。"));
    return -1;
  }
  Close();
  m_bSampleReady = 0;
  auto fail = [this] {
    Close();
    return -1;
  };
  m_pStream.reset(new (std::nothrow) plat::media::MediaStream);
  if (!m_pStream) {
    ShowWarning(SJ("ムービーの初期化エラーです。 \nCoCreateInstance( CLSID_AMMultiMediaStream )\n"
                   "ドライバを最新の物に更新してください。"));
    return fail();
  }
  m_szPath = path;
  // Without a sound device the movie plays silent.
  if (!m_pStream->AddAudio(g_bSoundReady ? g_SoundPlayer.Device() : nullptr))
    ShowWarning(init_error("m_pAMMultiMediaStream->AddMediaStream( &MSPID_PrimaryAudio )"));
  const std::optional<std::string> host = plat::resolve_path(path);
  if (!host || !m_pStream->OpenFile(*host)) {
    ShowWarning(SJ("ムービーの読み込みエラーです。\n") + path);
    return fail();
  }
  CreateVideoSample();
  if (!m_bSampleReady.load()) return fail();
  // The stream's audio control exists whether or not a sound renderer could be added; without
  // one it changes nothing.
  m_bBasicAudio = true;
  m_bHasAudio = 1;
  m_bOpened = 1;
  m_llTimePerFrame = m_pStream->TimePerFrame();
  return 0;
}

int32_t CDirectShow::CreateVideoSample() {
  // A file without a picture has no picture format.
  if (!m_pStream->HasVideo()) {
    ShowWarning(init_error("m_pDDStream->GetFormat()"));
    return 0;
  }
  m_nWidth = m_pStream->Width();
  m_nHeight = m_pStream->Height();
  m_bFullSize = m_nWidth >= 1280 && m_nHeight >= 720;
  if (!m_pDirectDraw->CreateMovieSurface(m_nWidth, m_nHeight)) {
    ShowWarning(init_error("m_pDirectDraw->CreateMovieSurface()"));
    return 0;
  }
  m_pStream->BindSurface(m_pDirectDraw->MoviePixels(), m_pDirectDraw->MoviePitch(), m_nWidth, m_nHeight);
  m_bSampleReady = 1;
  m_bVideoReady = 1;
  m_bHasVideo = 1;
  return 1;
}

int32_t CDirectShow::Close() {
  // The worker is parked before anything of the stream changes and let run only once the stream
  // is gone, so no tick ever sees a stream half closed. A paused stream is not started again.
  if (HasStream() && m_bBasicAudio) m_pStream->SetVolume(-10000);
  plat::sleep_ms(50);
  const bool opened = m_bOpened.load() != 0;
  if (opened && m_bRun.load() == 1) SetThreadRunning(0);
  Pause();
  m_bVideoReady = 0;
  m_bOpened = 0;
  m_bHasVideo = 0;
  m_bHasAudio = 0;
  if (HasStream()) m_pStream->Abort();
  m_pStream.reset();
  m_bBasicAudio = false;
  if (opened) SetThreadRunning(1);
  return 0;
}

int32_t CDirectShow::Play() {
  if (!HasStream()) return -1;
  Pause();
  if (g_bBgmOn == 1) SetVolume(m_nVolume);
  else if (m_bBasicAudio) m_pStream->SetVolume(-10000);
  m_pStream->Seek(0);
  m_pStream->SetRunning(true);
  m_bPaused = 0;
  return 0;
}

int32_t CDirectShow::Pause() {
  if (!HasStream() || !IsRunning()) return -1;
  m_bPaused = 1;
  m_llSavedTime = m_pStream->Time();
  m_pStream->SetRunning(false);
  return 0;
}

int32_t CDirectShow::Resume() {
  if (!HasStream()) return -1;
  if (!m_bPaused.load()) return 0;
  m_bPaused = 0;
  if (!IsRunning()) {
    m_pStream->Seek(m_llSavedTime);
    m_pStream->SetRunning(true);
  }
  return 0;
}

int32_t CDirectShow::PauseSuspended() {
  const bool opened = m_bOpened.load() != 0;
  if (opened && m_bRun.load() == 1) SetThreadRunning(0);
  const int32_t r = Pause();
  if (opened) SetThreadRunning(1);
  return r;
}

int32_t CDirectShow::IsRunning() { return HasStream() && m_pStream->Running() ? 1 : 0; }

int32_t CDirectShow::GetLoop() { return m_bLoop.load(); }

int32_t CDirectShow::SetLoop(int32_t flag) {
  if (m_bLoop.load() == flag) return 1;
  m_bLoop = flag;
  return 0;
}

int32_t CDirectShow::GetTimeMs() { return HasStream() ? int32_t(m_pStream->Time() / 10000) : -1; }

int32_t CDirectShow::GetDurationMs() { return HasStream() ? int32_t(m_pStream->Duration() / 10000) : -1; }

int32_t CDirectShow::GetFrame() {
  // A stream that gives no time per frame has no frame number.
  if (!HasStream() || m_llTimePerFrame == 0) return -1;
  return int32_t(m_pStream->Time() / m_llTimePerFrame);
}

int32_t CDirectShow::SeekMs(int32_t ms) {
  if (!HasStream()) return -1;
  const bool running = m_pStream->Running();
  m_pStream->SetRunning(false);
  m_pStream->Seek(int64_t(ms) * 10000);
  m_llSavedTime = m_pStream->Time();
  m_pStream->SetRunning(running);
  return 0;
}

int32_t CDirectShow::SetVolume(int32_t level) {
  if (!m_bBasicAudio) {
    m_nVolume = level;
    return -1;
  }
  if (g_bBgmOn != 1) {
    m_nVolume = level;
    return 0;
  }
  if (!m_pStream->SetVolume(LevelToVolume(level))) return kVolumeRefused;
  m_nVolume = level;
  return 0;
}

int32_t CDirectShow::GetVolume() { return m_nVolume; }
std::atomic<int32_t>* CDirectShow::VideoReadyFlag() { return &m_bVideoReady; }
int32_t CDirectShow::HasVideo() { return m_bHasVideo.load(); }
int32_t CDirectShow::HasAudio() { return m_bHasAudio.load(); }
int32_t CDirectShow::IsPaused() { return m_bPaused.load(); }
int32_t CDirectShow::IsFullSize() { return m_bFullSize; }

void CDirectShow::SetPos(int32_t x, int32_t y) {
  m_nX = x;
  m_nY = y;
}

void CDirectShow::GetRect(RECT* out) {
  if (!out) return;
  // The script places the movie anywhere; the corner opposite wraps in 32 bits as the position does.
  const int32_t x = m_nX.load(), y = m_nY.load();
  *out = RECT{x, y, int32_t(uint32_t(x) + uint32_t(m_nWidth)), int32_t(uint32_t(y) + uint32_t(m_nHeight))};
}
