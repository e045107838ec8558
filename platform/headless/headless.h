// The headless backend: a virtual clock, an in-memory picture, scripted input and answers, and a
// log of what the engine did.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_manual.h"
#include "platform/backend.h"
#include "platform/headless/input_script.h"
#include "platform/headless/virtual_clock.h"

namespace plat::headless {

struct Config {
  uint32_t limit_ms = 60000;  // the run ends after this much virtual time
  std::string log_file;       // empty: the log is kept in memory only
  std::string dump_dir = ".";
  int32_t desktop_width = 1920, desktop_height = 1080, desktop_bpp = 32;
  // What the screen offers; none given: the desktop's own mode alone.
  std::vector<DisplayMode> display_modes;
  bool lock_per_folder = true;  // the single-instance lock is taken per game folder
  std::string audio_out;        // non-empty: the sound output is written to this WAV file
  bool clocked_audio = true;    // the sound output follows the virtual clock (else: tests advance it)
};

// One screen the runner can dump: B,G,R,A rows.
struct ScreenView {
  const uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
};
using ScreenSource = std::function<bool(const std::string& which, ScreenView& out)>;

class Runner : public IVideo, public IDialogs, public ITraceSink {
 public:
  explicit Runner(Config cfg);
  ~Runner() override;

  // Makes this runner the platform's backend.
  void Install();
  void Schedule(std::vector<InputEvent> events);
  void SetScreenSource(ScreenSource src) { m_screens = std::move(src); }
  VirtualClock& Clock() { return m_clock; }
  // The sound output: mixed as virtual time passes, or by hand when the config says so.
  audio::ManualAudio& Audio() { return m_audio; }
  // The log so far, one line per event.
  std::vector<std::string> LogLines();
  void Log(std::string_view kind, std::string_view fields);
  bool LimitReached() const { return m_limitReached; }
  // Why the log file could not be opened (empty when it was, or when there is none).
  const std::string& LogError() const { return m_logError; }
  // Why the sound's WAV file could not be made; empty when it was (or none was asked for).
  const std::string& AudioError() const { return m_audioError; }
  int FailedDumps() const { return m_failedDumps; }
  // Writes a dump now; false when the screen is unknown or the file cannot be written.
  bool Dump(const std::string& name, const std::string& screen);
  // One log line with a hash of every screen and of the window's picture.
  void LogHashes();

  // IVideo
  bool CreateNative(HWND hwnd, const NativeWindowState& state) override;
  void DestroyNative(HWND hwnd) override;
  void Update(HWND hwnd, const NativeWindowState& state) override;
  void PumpEvents(IMessageSink& sink) override;
  void Present(HWND hwnd, const uint8_t* picture, const std::vector<RECT>& dirty) override;
  bool HasFocus(HWND hwnd) override;
  void WaitEvents(uint32_t timeout_ms) override { m_clock.SleepUntilEvent(timeout_ms); }
  void Wake() override {}
  bool AnyInputDown() override;
  bool CursorScreen(POINT& pt) override;
  POINT ScreenToClient(HWND hwnd, POINT screen) override;
  POINT ClientToScreen(HWND hwnd, POINT client) override;
  void WarpCursor(POINT screen) override;
  void SetPictureMode(HWND hwnd, int mode, const RECT& dest) override;
  int32_t DesktopWidth() override { return m_cfg.desktop_width; }
  int32_t DesktopHeight() override { return m_cfg.desktop_height; }
  int32_t DesktopBitsPerPixel() override { return m_cfg.desktop_bpp; }
  std::vector<DisplayMode> DisplayModes() override;
  bool KeyDown(int dik) override;
  bool ButtonDown(int button) override;

  // IDialogs
  int MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type) override;
  bool Open(const std::string& target) override;

  // ITraceSink
  void Trace(std::string_view kind, std::string_view fields) override { Log(kind, fields); }

  // The desktop changes its size, as a user does in the system's display settings.
  void SetDesktopSize(int32_t width, int32_t height) {
    m_cfg.desktop_width = width;
    m_cfg.desktop_height = height;
  }

  int PictureMode() const { return m_pictureMode; }
  int PresentCount() const { return m_presents; }
  // Passes of the message pumps (each asks for native events once).
  int PumpCount() const { return m_pumps; }
  // The rectangles of the last present.
  const std::vector<RECT>& LastPresentRects() const { return m_lastPresent; }

 private:
  void OnAdvance(uint32_t now);
  bool View(const std::string& screen, ScreenView& v);
  void Apply(const InputEvent& e);

  Config m_cfg;
  VirtualClock m_clock;
  audio::ManualAudio m_audio;
  uint32_t m_dwAudioStart = 0;
  std::mutex m_logLock;
  std::vector<std::string> m_log;
  FILE* m_logFile = nullptr;
  std::string m_logError;
  std::string m_audioError;
  int m_failedDumps = 0;
  std::vector<InputEvent> m_events;  // sorted by time
  size_t m_next = 0;
  std::deque<int> m_answers;
  ScreenSource m_screens;
  bool m_keys[256] = {};
  bool m_buttons[3] = {};
  // A press is kept until the game reads the buttons, so that one released before that read
  // (down and up at the same time) still counts once, as on the interactive backend.
  bool m_pressLatch[3] = {};
  POINT m_cursor{};
  int m_pictureMode = 0;
  RECT m_pictureDest{0, 0, 1280, 720};
  int m_presents = 0;
  int m_pumps = 0;
  std::vector<RECT> m_lastPresent;
  bool m_limitReached = false;
  bool m_quitSent = false;
  std::map<HWND, NativeWindowState> m_windows;
};

}  // namespace plat::headless
