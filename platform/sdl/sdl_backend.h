// The interactive backend: one SDL window with a 1280x720 streaming texture, the menu strip
// drawn by us, SDL message boxes, and the machine's clock.
#pragma once
#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/menu_font.h"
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
  void Present(HWND hwnd, const uint8_t* picture, const RECT& dirty) override;
  bool HasFocus(HWND hwnd) override;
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

  // What the window shows now (B,G,R,A rows of the renderer's output), for checking the
  // presenter.
  bool ReadWindowPixels(HWND hwnd, std::vector<uint8_t>& out, int& width, int& height);

  int MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type) override;
  bool Open(const std::string& target) override;

 private:
  struct Native {
    HWND owner = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    NativeWindowState state;
    int mode = 0;
    RECT dest{0, 0, 1280, 720};
    int size_w = 0, size_h = 0;
    bool shown = false;
    bool minimised = false;
  };
  Native* Find(HWND hwnd);
  Native* FindBySdlId(uint32_t id, HWND* out);
  void ApplyGeometry(HWND hwnd, Native& n);
  void Compose(Native& n);
  void Redraw(HWND hwnd, Native& n);
  SDL_Rect PictureRect(const Native& n) const;
  int StripHeight(const Native& n) const;
  void DrawMenu(Native& n, int open_popup, int hover_item);
  // Runs the drop-down of one popup until an item is chosen or the menu is left.
  void MenuLoop(HWND hwnd, Native& n, int popup, IMessageSink& sink);
  int PopupAt(const Native& n, int x, int y) const;
  void TranslateKey(HWND hwnd, const SDL_KeyboardEvent& k, IMessageSink& sink);

  std::map<HWND, Native> m_natives;
  SdlAudio m_audio;
  std::unique_ptr<MenuFont> m_font;
  bool m_ready = false;
  // A press whose release came before the game read the button (a quick tap): reported down once.
  bool m_abPressLatch[3] = {};
};

}  // namespace plat::sdl
