// What a backend supplies: the native side of the windows, the input devices, the boxes and the
// clock. The common layer (message queue, window procedure, menu model, files, text) sits on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/types.h"

namespace plat {

class IClock;
class IAudio;

// Native events become window messages through this sink.
class IMessageSink {
 public:
  virtual ~IMessageSink() = default;
  virtual void Post(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
  // Runs the window procedure at once (for messages that are sent, not posted).
  virtual intptr_t Send(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) = 0;
};

struct NativeWindowState {
  std::string title_utf8;
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // outer placement as the engine asked
  bool visible = false;
  bool iconic = false;
  Menu* menu = nullptr;
};

class IVideo {
 public:
  virtual ~IVideo() = default;
  virtual bool CreateNative(HWND hwnd, const NativeWindowState& state) = 0;
  virtual void DestroyNative(HWND hwnd) = 0;
  // The engine changed title, style, placement, visibility, icon state or menu.
  virtual void Update(HWND hwnd, const NativeWindowState& state) = 0;
  // Translates pending native events into messages.
  virtual void PumpEvents(IMessageSink& sink) = 0;
  // Shows the picture (1280x720 B,G,R,A) after these rectangles of it changed (never empty).
  virtual void Present(HWND hwnd, const uint8_t* picture, const std::vector<RECT>& dirty) = 0;
  virtual bool HasFocus(HWND hwnd) = 0;
  // Blocks until a native event arrives, Wake is called or timeout_ms pass on the backend's
  // clock, whichever comes first.
  virtual void WaitEvents(uint32_t timeout_ms) = 0;
  // Ends a WaitEvents early; callable from any thread.
  virtual void Wake() = 0;
  // Whether a key or a mouse button is held now (reading it consumes nothing).
  virtual bool AnyInputDown() = 0;
  virtual bool CursorScreen(POINT& pt) = 0;
  // Screen points to client points and back (the client area starts below the menu strip in a
  // window, at the screen's corner in full screen).
  virtual POINT ScreenToClient(HWND hwnd, POINT screen) = 0;
  virtual POINT ClientToScreen(HWND hwnd, POINT client) = 0;
  virtual void WarpCursor(POINT screen) = 0;
  // How the picture is shown: 0 in the window, 1 scaled to the full screen, 2 unscaled and
  // centred in the full screen; dest is where the 1280x720 picture goes in the client area.
  virtual void SetPictureMode(HWND hwnd, int mode, const RECT& dest) = 0;
  virtual int32_t DesktopWidth() = 0;
  virtual int32_t DesktopHeight() = 0;
  virtual int32_t DesktopBitsPerPixel() = 0;
  // The modes the desktop's screen offers, in the backend's order (refresh rates may repeat a size).
  virtual std::vector<DisplayMode> DisplayModes() = 0;
  // Text input (and the IME's candidates near `rect`, client points) while an edit box over the
  // window has the focus.
  virtual void TextInput(HWND hwnd, bool on, const RECT& rect) {
    (void)hwnd, (void)on, (void)rect;
  }
  // Polled device state.
  virtual bool KeyDown(int dik) = 0;
  virtual bool ButtonDown(int button) = 0;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // The button taken (IDOK, IDCANCEL, IDYES, IDNO), or 0 when no box could be shown.
  virtual int MessageBox(HWND owner, const std::string& text_utf8, const std::string& caption_utf8,
                         uint32_t type) = 0;
  virtual bool Open(const std::string& target_utf8) = 0;
};

class ITraceSink {
 public:
  virtual ~ITraceSink() = default;
  virtual void Trace(std::string_view kind, std::string_view fields) = 0;
};

struct Backend {
  IClock* clock = nullptr;
  IVideo* video = nullptr;
  IDialogs* dialogs = nullptr;
  ITraceSink* trace = nullptr;  // may be null
  IAudio* audio = nullptr;      // null: no sound device
  // Appended to the single-instance lock's name (headless runs lock per game folder).
  std::string instance_suffix;
};

// Installs the services; the backend objects outlive every use.
void install_backend(const Backend& b);
// Takes the services away when `video` is the one installed: a backend ends with them, so that
// nothing later reaches a backend that is gone.
void uninstall_backend(const IVideo* video);
const Backend& backend();

}  // namespace plat
