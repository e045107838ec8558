// The interactive backend: one SDL window shown through a presenter (an accelerated renderer
// with a GPU, the window surface without), the menu strip drawn by us, SDL message boxes, and
// the machine's clock.
#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/gpu_probe.h"
#include "platform/sdl/menu_font.h"
#include "platform/sdl/menu_painter.h"
#include "platform/sdl/sdl_edit_box.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_audio.h"

namespace plat::sdl {

class SdlBackend : public IVideo, public IDialogs {
 public:
  SdlBackend();
  ~SdlBackend() override;
  // Starts SDL's video; false with a reason when there is no display.
  bool Init(std::string& error);
  void Install();

  bool CreateNative(HWND hwnd, const NativeWindowState& state) override;
  void DestroyNative(HWND hwnd) override;
  void Update(HWND hwnd, const NativeWindowState& state) override;
  void PumpEvents(IMessageSink& sink) override;
  void Present(HWND hwnd, const uint8_t* picture, const std::vector<RECT>& dirty) override;
  bool HasFocus(HWND hwnd) override;
  void WaitEvents(uint32_t timeout_ms) override;
  void Wake() override;
  bool AnyInputDown() override;
  bool CursorScreen(POINT& pt) override;
  POINT ScreenToClient(HWND hwnd, POINT screen) override;
  POINT ClientToScreen(HWND hwnd, POINT client) override;
  void WarpCursor(POINT screen) override;
  void SetPictureMode(HWND hwnd, int mode, const RECT& dest) override;
  int32_t DesktopWidth() override;
  int32_t DesktopHeight() override;
  int32_t DesktopBitsPerPixel() override;
  std::vector<DisplayMode> DisplayModes() override;
  void TextInput(HWND hwnd, bool on, const RECT& rect) override;
  bool KeyDown(int dik) override;
  bool ButtonDown(int button) override;

  // What the window shows now (B,G,R,A rows), for checking the presenters.
  bool ReadWindowPixels(HWND hwnd, std::vector<uint8_t>& out, int& width, int& height);
  // Windows made from now on present this way, whatever the machine has (tests).
  void ForcePath(PresentPath path);
  // "renderer" or "surface": how the window presents.
  const char* PathName(HWND hwnd);

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type) override;
  bool Open(const std::string& target) override;

 private:
  struct Native {
    HWND owner = nullptr;
    SDL_Window* window = nullptr;
    std::unique_ptr<Presenter> presenter;
    NativeWindowState state;
    int mode = 0;
    RECT dest{0, 0, 1280, 720};
    int size_w = 0, size_h = 0;
    bool shown = false;
    bool minimised = false;
    // What the last full drawing showed: a change of it draws everything again.
    std::string look;
  };
  Native* Find(HWND hwnd);
  Native* FindBySdlId(uint32_t id, HWND* out);
  void ApplyGeometry(HWND hwnd, Native& n);
  PresentPath ChoosePath();
  // The frame as it is to be shown, with popup `open` of the menu dropped down (-1: none).
  Frame FrameOf(const Native& n, int open, int hover);
  std::string LookOf(const Native& n) const;
  void Redraw(HWND hwnd, Native& n);
  SDL_Rect PictureRect(const Native& n) const;
  int StripHeight(const Native& n) const;
  // Runs the drop-down of one popup until an item is chosen or the menu is left.
  void MenuLoop(HWND hwnd, Native& n, int popup, IMessageSink& sink);
  int PopupAt(const Native& n, int x, int y) const;
  void TranslateKey(HWND hwnd, const SDL_KeyboardEvent& k, IMessageSink& sink);

  std::map<HWND, Native> m_natives;
  SdlAudio m_audio;
  std::unique_ptr<MenuFont> m_font;
  std::unique_ptr<MenuPainter> m_painter;
  std::unique_ptr<EditBoxPainter> m_boxPainter;
  GpuProbe m_probe;
  bool m_forced = false;
  PresentPath m_path = PresentPath::Surface;
  uint32_t m_wakeEvent = 0;
  bool m_ready = false;
  // A press whose release came before the game read the button (a quick tap): reported down once.
  bool m_abPressLatch[3] = {};
};

}  // namespace plat::sdl
