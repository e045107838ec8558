// The movie player: one movie file at a time, its picture decoded into the movie surface of
// CDirectDraw and drawn into the main window by a worker thread every 30 ms, its sound at the
// music level. The movie screen embeds one, starts its thread once and parks it between movies.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/park_gate.h"
#include "platform/thread.h"
#include "platform/types.h"

class CDirectDraw;
namespace plat::media {
class MediaStream;
}

class CDirectShow : public CThread {
 public:
  CDirectShow();
  // Releases no stream: the owner closes the movie first.
  ~CDirectShow() override;
  CDirectShow(const CDirectShow&) = delete;
  CDirectShow& operator=(const CDirectShow&) = delete;

  // The worker's tick loop; 0 when the stop event is set.
  uint32_t Run() override;

  // Main-thread operations. Without an open stream they return -1 (IsRunning 0) and change
  // nothing.
  // Opens a movie (engine path, CP932) without starting it: 0, or -1 after its box.
  virtual int32_t Open(const std::string& path);
  // Ends whatever is open; 0. Safe with nothing open.
  virtual int32_t Close();
  // From the start, muted when music is off (the stored volume is kept).
  virtual int32_t Play();
  virtual int32_t Resume();
  virtual int32_t Pause();
  // Pause with the worker parked around it.
  virtual int32_t PauseSuspended();
  virtual int32_t IsRunning();
  virtual int32_t GetLoop();
  // 1 when the flag already had that value, else stores it and 0.
  virtual int32_t SetLoop(int32_t flag);
  virtual int32_t GetTimeMs();
  // -1 also when the stream gives no time per frame.
  virtual int32_t GetFrame();
  virtual int32_t SeekMs(int32_t ms);
  virtual int32_t GetDurationMs();
  // Attenuation level 0 (loudest) to 100 (silent): 0, -1 without audio control (the level is
  // stored), or the failure of the audio control (nothing stored).
  virtual int32_t SetVolume(int32_t level);
  virtual int32_t GetVolume();
  virtual std::atomic<int32_t>* VideoReadyFlag();
  virtual int32_t HasVideo();
  virtual int32_t HasAudio();
  // 1 after Pause and after the end of a movie that does not loop.
  virtual int32_t IsPaused();
  // The picture is at least 1280x720.
  virtual int32_t IsFullSize();
  // Where the picture is drawn in the window (client points).
  virtual void SetPos(int32_t x, int32_t y);
  // {x, y, x + width, y + height}.
  virtual void GetRect(RECT* out);

  // Stores the window, the DirectDraw holder and the music level, then starts the worker: 0, or
  // 1 when it could not start.
  int32_t StartThread(HWND hwnd);
  // The park handshake: the worker runs ticks (1) or is parked (0); returns once the worker is
  // out of any tick and, when parking, will start no other until let run.
  void SetThreadRunning(int32_t flag);
  int32_t ThreadRunFlag() const { return m_bRun.load(); }

  // Worker-thread operations (public for tests that drive ticks by hand).
  // 1 when the tick did work, 0 otherwise.
  int32_t UpdateFrame();
  void DrawFrame();
  // One tick of Run without its wait: the time the tick would wait (0 to 30 ms).
  uint32_t RunOneTick();

 private:
  bool HasStream() const { return m_pStream != nullptr; }
  int32_t CreateVideoSample();

  std::atomic<int32_t> m_bInTick{0};
  std::atomic<int32_t> m_bRun{1};
  HWND m_hWnd = nullptr;
  CDirectDraw* m_pDirectDraw = nullptr;
  // The streaming object of the open movie: picture, sound, time, state and seeking.
  std::unique_ptr<plat::media::MediaStream> m_pStream;
  plat::ParkGate m_Gate;
  int64_t m_llSavedTime = 0;  // 100-ns units
  std::string m_szPath;
  std::atomic<int32_t> m_bSampleReady{0};
  std::atomic<int32_t> m_bVideoReady{0};
  std::atomic<int32_t> m_bOpened{0};
  std::atomic<int32_t> m_bPaused{0};
  std::atomic<int32_t> m_bLoop{0};
  int64_t m_llTimePerFrame = 0;
  std::atomic<int32_t> m_bHasVideo{0};
  std::atomic<int32_t> m_bHasAudio{0};
  int32_t m_nVolume = 100;
  std::atomic<int32_t> m_nX{0}, m_nY{0};
  int32_t m_nWidth = 0, m_nHeight = 0;
  int32_t m_bFullSize = 0;
  // Whether the open movie got an audio control.
  bool m_bBasicAudio = false;
};
