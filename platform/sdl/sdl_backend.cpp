/*
 * Runs the program's windows, menu, input and sound output over SDL. Init starts video and makes
 * the painters that frames need; Install hands the object out as the backend. Each HWND maps to a
 * native record with the last state given, the SDL window and its presenter; changes go through
 * ApplyGeometry and, when the look differs, Redraw. PumpEvents turns SDL events into messages
 * posted to a sink, while MenuLoop takes the queue over as long as a drop-down is open. Key and
 * button polling reads SDL's state directly, beside a press latch that PumpEvents fills.
 */
#include "platform/sdl/sdl_backend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp932.h"
#include "platform/edit_box.h"
#include "platform/messages.h"
#include "platform/quit_signal.h"
#include "platform/real_clock.h"
#include "platform/sdl/sdl_edit_box.h"
#include "platform/sdl/sdl_message_box.h"
#include "platform/sdl/sdl_video_start.h"
#include "platform/sdl/x11_errors.h"
#include "platform/window.h"

namespace plat {
bool spawn_desktop_opener(const std::string& target_utf8);
}

namespace plat::sdl {
namespace {

constexpr int kStrip = kStripHeight;

// One row of the table KeyDown searches: the game's key number and the SDL key position that
// answers for it.
struct DikScan {
  int dik;
  SDL_Scancode scan;
};
// Keys by position, as the game's devices name them.
const DikScan kDikTable[] = {
    {0x01, SDL_SCANCODE_ESCAPE}, {0x1C, SDL_SCANCODE_RETURN}, {0x9C, SDL_SCANCODE_KP_ENTER},
    {0x39, SDL_SCANCODE_SPACE},  {0x0F, SDL_SCANCODE_TAB},    {0x0E, SDL_SCANCODE_BACKSPACE},
    {0xC8, SDL_SCANCODE_UP},     {0x48, SDL_SCANCODE_KP_8},   {0xD0, SDL_SCANCODE_DOWN},
    {0x50, SDL_SCANCODE_KP_2},   {0xCB, SDL_SCANCODE_LEFT},   {0x4B, SDL_SCANCODE_KP_4},
    {0xCD, SDL_SCANCODE_RIGHT},  {0x4D, SDL_SCANCODE_KP_6},   {0x2A, SDL_SCANCODE_LSHIFT},
    {0x36, SDL_SCANCODE_RSHIFT}, {0x1D, SDL_SCANCODE_LCTRL},  {0x9D, SDL_SCANCODE_RCTRL},
    {0x38, SDL_SCANCODE_LALT},   {0xB8, SDL_SCANCODE_RALT},   {0xC9, SDL_SCANCODE_PAGEUP},
    {0xD1, SDL_SCANCODE_PAGEDOWN}, {0xC7, SDL_SCANCODE_HOME}, {0xCF, SDL_SCANCODE_END},
    {0xD3, SDL_SCANCODE_DELETE}, {0x3B, SDL_SCANCODE_F1},     {0x3C, SDL_SCANCODE_F2},
    {0x3D, SDL_SCANCODE_F3},     {0x3E, SDL_SCANCODE_F4},     {0x3F, SDL_SCANCODE_F5},
    {0x40, SDL_SCANCODE_F6},     {0x41, SDL_SCANCODE_F7},     {0x42, SDL_SCANCODE_F8},
    {0x43, SDL_SCANCODE_F9},     {0x44, SDL_SCANCODE_F10},    {0x57, SDL_SCANCODE_F11},
    {0x58, SDL_SCANCODE_F12},    {0x10, SDL_SCANCODE_Q},      {0x11, SDL_SCANCODE_W},
    {0x12, SDL_SCANCODE_E},      {0x13, SDL_SCANCODE_R},      {0x14, SDL_SCANCODE_T},
    {0x15, SDL_SCANCODE_Y},      {0x16, SDL_SCANCODE_U},      {0x17, SDL_SCANCODE_I},
    {0x18, SDL_SCANCODE_O},      {0x19, SDL_SCANCODE_P},      {0x1E, SDL_SCANCODE_A},
    {0x1F, SDL_SCANCODE_S},      {0x20, SDL_SCANCODE_D},      {0x21, SDL_SCANCODE_F},
    {0x22, SDL_SCANCODE_G},      {0x23, SDL_SCANCODE_H},      {0x24, SDL_SCANCODE_J},
    {0x25, SDL_SCANCODE_K},      {0x26, SDL_SCANCODE_L},      {0x2C, SDL_SCANCODE_Z},
    {0x2D, SDL_SCANCODE_X},      {0x2E, SDL_SCANCODE_C},      {0x2F, SDL_SCANCODE_V},
    {0x30, SDL_SCANCODE_B},      {0x31, SDL_SCANCODE_N},      {0x32, SDL_SCANCODE_M},
};

// Goes by the key's meaning in the current layout, unlike KeyDown, which goes by position. Letters
// and digits have their upper-case ASCII code as virtual key, so SDLK_c gives 0x43. Left and right
// modifiers fall together, and 0 means the key has no message.
uint32_t vk_of(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint32_t>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint32_t>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(k - SDLK_F1);
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT: case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// Packs y into the high word and x into the low one. The 16-bit casts keep a negative x from
// spilling into y: (-1, 2) gives 0x2FFFF.
intptr_t point_lparam(int x, int y) { return (intptr_t(uint16_t(y)) << 16) | uint16_t(x); }

}  // namespace

SdlBackend::SdlBackend() = default;

// Order matters: a presenter holds SDL objects made for its window, so it goes before the window,
// and the painters hold a plain pointer to the font, so they go before it. SDL_Quit comes last,
// once nothing here uses SDL any more.
SdlBackend::~SdlBackend() {
  uninstall_backend(this);
  for (auto& [h, n] : m_natives) {
    n.presenter.reset();
    if (n.window) SDL_DestroyWindow(n.window);
  }
  m_painter.reset();
  m_boxPainter.reset();
  m_font.reset();
  m_audio.Close();
  if (m_ready) SDL_Quit();
}

bool SdlBackend::Init(std::string& error) {
  // The way to present: asked of the environment, or of a child that tries the display's GL
  // before SDL starts here (see gpu_probe.h).
  if (const char* p = std::getenv("QOR_PRESENT"); p && std::strcmp(p, "renderer") == 0) {
    ForcePath(PresentPath::Renderer);
  } else if (p && std::strcmp(p, "surface") == 0) {
    ForcePath(PresentPath::Surface);
  } else if (!m_ready) {
    m_probe.Start();
  }
  // The hints precede start_video because SDL reads the signal one while it initialises. The scale
  // quality is read when a texture is made, so it must also stand before the first renderer
  // presenter.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Signals are the program's own (a quit without asking); the close button is the window's
  // close event alone, not a second quit event after it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  const bool video = start_video(error);
  // Connected to the display, or never to be: the probe's child may leave it now.
  m_probe.Connected();
  if (!video) return false;
  install_x11_error_handlers();
  SDL_DisableScreenSaver();
  // SDL turns text input on by itself when video starts on a desktop; here it stays off until
  // TextInput asks for it.
  SDL_StopTextInput();
  m_ready = true;
  m_font = std::make_unique<MenuFont>();
  m_painter = std::make_unique<MenuPainter>(m_font.get());
  m_boxPainter = std::make_unique<EditBoxPainter>(m_font.get());
  // Yields uint32_t(-1) when SDL has no event number left; Wake checks for that value.
  m_wakeEvent = SDL_RegisterEvents(1);
  return true;
}

// Marks the path as decided, so that ChoosePath never asks the probe.
void SdlBackend::ForcePath(PresentPath path) {
  m_forced = true;
  m_path = path;
}

// The first call without a forced path takes the probe's answer and stores it as if forced, so
// later windows get the same path without asking again.
PresentPath SdlBackend::ChoosePath() {
  if (!m_forced) {
    m_forced = true;
    m_path = GpuProbe::IsHardware(m_probe.Result()) ? PresentPath::Renderer : PresentPath::Surface;
  }
  return m_path;
}

const char* SdlBackend::PathName(HWND hwnd) {
  Native* n = Find(hwnd);
  return n && n->presenter ? n->presenter->Name() : "";
}

// Gives out plain pointers to this object and its audio member, so it must stay where it is while
// installed; the destructor uninstalls it.
void SdlBackend::Install() {
  Backend b;
  b.clock = &real_clock();
  b.video = this;
  b.dialogs = this;
  b.audio = &m_audio;
  install_backend(b);
}

SdlBackend::Native* SdlBackend::Find(HWND hwnd) {
  auto it = m_natives.find(hwnd);
  return it == m_natives.end() ? nullptr : &it->second;
}

// SDL events carry SDL's window number, not the HWND, hence the search. It writes out only on a
// match, and an event for no window of ours gives nullptr.
SdlBackend::Native* SdlBackend::FindBySdlId(uint32_t id, HWND* out) {
  for (auto& [h, n] : m_natives) {
    if (n.window && SDL_GetWindowID(n.window) == id) {
      if (out) *out = h;
      return &n;
    }
  }
  return nullptr;
}

// The window starts hidden and ApplyGeometry shows it once its place and size are set. A failure
// returns before the record enters the map, so a window without a presenter is never kept.
bool SdlBackend::CreateNative(HWND hwnd, const NativeWindowState& state) {
  Native n;
  n.state = state;
  n.owner = hwnd;
  n.window = SDL_CreateWindow(state.title_utf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kPictureWidth, kPictureHeight + (state.menu ? kStrip : 0), SDL_WINDOW_HIDDEN);
  if (!n.window) return false;
  // A renderer that cannot be made leaves the window surface, which every display has.
  if (ChoosePath() == PresentPath::Renderer) n.presenter = make_renderer_presenter(n.window);
  if (!n.presenter) n.presenter = make_surface_presenter(n.window);
  if (!n.presenter) {
    SDL_DestroyWindow(n.window);
    return false;
  }
  Native& kept = m_natives[hwnd] = std::move(n);
  ApplyGeometry(hwnd, kept);
  return true;
}

// The presenter goes first, while the window its renderer was made for still exists.
void SdlBackend::DestroyNative(HWND hwnd) {
  Native* n = Find(hwnd);
  if (!n) return;
  n->presenter.reset();
  if (n->window) SDL_DestroyWindow(n->window);
  m_natives.erase(hwnd);
}

// Room the strip takes above the picture. In full screen it is 0 although a menu may be present:
// the strip is then drawn over the picture instead of pushing it down.
int SdlBackend::StripHeight(const Native& n) const { return n.mode == 0 && n.state.menu ? kStrip : 0; }

SDL_Rect SdlBackend::PictureRect(const Native& n) const {
  // Full screen: where the engine placed the picture (scaled or centred); the rest is black.
  if (n.mode != 0) return SDL_Rect{n.dest.left, n.dest.top, n.dest.right - n.dest.left, n.dest.bottom - n.dest.top};
  return SDL_Rect{0, StripHeight(n), kPictureWidth, kPictureHeight};
}

// Brings the SDL window in line with the stored state and mode: border, size, position, then
// visibility and minimising. It can run on every state change, because size, shown and minimised
// are compared with what SDL was last told and those calls are made only on a difference.
void SdlBackend::ApplyGeometry(HWND hwnd, Native& n) {
  (void)hwnd;
  SDL_SetWindowTitle(n.window, n.state.title_utf8.c_str());
  if (n.mode == 0) {
    SDL_SetWindowBordered(n.window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(n.window, SDL_FALSE);
    int want_h = kPictureHeight + StripHeight(n);
    if (n.size_w != kPictureWidth || n.size_h != want_h) {
      SDL_SetWindowSize(n.window, kPictureWidth, want_h);
      n.size_w = kPictureWidth;
      n.size_h = want_h;
    }
    // The engine places the outer frame; SDL places the client area inside it.
    SDL_SetWindowPosition(n.window, n.state.x + system_metric(Metric::DlgFrameX),
                          n.state.y + system_metric(Metric::DlgFrameY) + system_metric(Metric::CaptionHeight));
  } else {
    // Full screen is what the original made of it: a borderless window over the whole desktop,
    // the desktop's own mode untouched.
    SDL_SetWindowBordered(n.window, SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(n.window, SDL_TRUE);
    int dw = DesktopWidth(), dh = DesktopHeight();
    if (n.size_w != dw || n.size_h != dh) {
      SDL_SetWindowSize(n.window, dw, dh);
      n.size_w = dw;
      n.size_h = dh;
    }
    SDL_Rect b;
    // The first display need not start at the origin: with its left edge at 1920 the window goes
    // to x 1920. Without bounds, the origin is used.
    if (SDL_GetDisplayBounds(0, &b) != 0) b = SDL_Rect{0, 0, dw, dh};
    SDL_SetWindowPosition(n.window, b.x, b.y);
  }
  if (n.state.visible && !n.shown) {
    SDL_ShowWindow(n.window);
    SDL_RaiseWindow(n.window);
    n.shown = true;
  } else if (!n.state.visible && n.shown) {
    SDL_HideWindow(n.window);
    n.shown = false;
  }
  if (n.state.visible) {
    // PumpEvents also sets minimised when the user does it, so a window that is already down is
    // not minimised a second time.
    if (n.state.iconic && !n.minimised) {
      SDL_MinimizeWindow(n.window);
      n.minimised = true;
    } else if (!n.state.iconic && n.minimised) {
      SDL_RestoreWindow(n.window);
      n.minimised = false;
    }
  }
}

void SdlBackend::Update(HWND hwnd, const NativeWindowState& state) {
  Native* n = Find(hwnd);
  if (!n) return;
  n->state = state;
  ApplyGeometry(hwnd, *n);
  // A new title, style or position changes no pixel of ours; the menu, the mode, the size and
  // being shown do.
  if (LookOf(*n) != n->look) Redraw(hwnd, *n);
}

// Modes other than 0 mean full screen, and only they use dest, through PictureRect.
void SdlBackend::SetPictureMode(HWND hwnd, int mode, const RECT& dest) {
  Native* n = Find(hwnd);
  if (!n) return;
  n->mode = mode;
  n->dest = dest;
  ApplyGeometry(hwnd, *n);
  if (LookOf(*n) != n->look) Redraw(hwnd, *n);
}

// Turning input off works without a known window. Turning it on passes the text's place to SDL,
// for the input method's own windows; the rectangle is relative to the picture's client area, so
// the strip height is added.
void SdlBackend::TextInput(HWND hwnd, bool on, const RECT& rect) {
  Native* n = Find(hwnd);
  if (!on) {
    SDL_StopTextInput();
    return;
  }
  if (n) {
    SDL_Rect r{rect.left, rect.top + StripHeight(*n), rect.right - rect.left, rect.bottom - rect.top};
    SDL_SetTextInputRect(&r);
  }
  SDL_StartTextInput();
}

// A hidden window is skipped. If the look changed since the last full drawing, sending only the
// dirty rectangles would leave stale areas, so Redraw shows everything, taking the picture from
// window_picture rather than from the argument.
void SdlBackend::Present(HWND hwnd, const uint8_t* picture, const std::vector<RECT>& dirty) {
  Native* n = Find(hwnd);
  if (!n || !picture || !n->shown) return;
  if (LookOf(*n) != n->look) {
    Redraw(hwnd, *n);
    return;
  }
  n->presenter->Update(picture, dirty, FrameOf(*n, -1, -1));
}

// Builds a key from what decides the frame's layout: shown, mode, window size, picture rectangle
// and menu labels. A shown 1280x744 window in mode 0 with a strip 24 high gives "1 0 1280x744
// 0,24,1280,720" and then one line per label. Title and position are left out, so moving a window
// does not redraw it.
std::string SdlBackend::LookOf(const Native& n) const {
  int w = 0, h = 0;
  SDL_GetWindowSize(n.window, &w, &h);
  std::string key = std::to_string(n.shown) + ' ' + std::to_string(n.mode) + ' ' + std::to_string(w) + 'x' +
                    std::to_string(h);
  const SDL_Rect p = PictureRect(n);
  key += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y) + ',' + std::to_string(p.w) + ',' + std::to_string(p.h);
  if (n.state.menu)
    for (const MenuPopup& m : n.state.menu->popups) key += '\n' + m.label;
  return key;
}

// An open of -1 means no drop-down, a hover of -1 no highlighted item. The frame only points at
// the painters' pictures and copies none, and the order in which they are pushed is the order in
// which they are drawn.
Frame SdlBackend::FrameOf(const Native& n, int open, int hover) {
  Frame f;
  SDL_GetWindowSize(n.window, &f.width, &f.height);
  f.picture = PictureRect(n);
  // The edit boxes are child windows over the picture: drawn after it, never into it, and under
  // the menu.
  for_each_shown_edit_box(n.owner, [&](const EditBox& b) { f.overlays.push_back(&m_boxPainter->Paint(b, StripHeight(n))); });
  if (n.state.menu) {
    f.overlays.push_back(&m_painter->Strip(*n.state.menu, open));
    if (open >= 0) f.overlays.push_back(&m_painter->Popup(*n.state.menu, open, hover));
  }
  return f;
}

// Records the look it draws, which is what Update and Present compare against. While hidden it
// records nothing, and since the key includes the shown flag, becoming visible counts as a change.
// The menu is drawn closed.
void SdlBackend::Redraw(HWND hwnd, Native& n) {
  if (!n.shown) return;
  n.look = LookOf(n);
  if (const uint8_t* picture = window_picture(hwnd)) n.presenter->Redraw(picture, FrameOf(n, -1, -1));
}

int SdlBackend::PopupAt(const Native& n, int x, int y) const {
  return n.state.menu ? MenuPainter::PopupAt(*n.state.menu, x, y) : -1;
}

// Holds control until the drop-down closes: by a choice, a click outside, Escape, loss of focus, a
// close request or a quit signal. Events it does not handle are taken from the queue and dropped.
// The menu must exist and popup must be a valid index; both callers check this.
void SdlBackend::MenuLoop(HWND hwnd, Native& n, int popup, IMessageSink& sink) {
  Menu* m = n.state.menu;
  int hover = -1;
  bool done = false;
  uint32_t chosen = 0;
  int left = MenuPainter::PopupLeft(*m, popup);
  const uint8_t* picture = window_picture(hwnd);
  // -2 matches neither a drop-down index nor the -1 of no highlight, so the first pass always
  // counts as changed.
  int shown_popup = -2, shown_hover = -2;
  while (!done) {
    // Drawn again only when the drop-down or its highlight moved.
    if ((popup != shown_popup || hover != shown_hover) && picture && n.shown) {
      n.presenter->Redraw(picture, FrameOf(n, popup, hover));
      shown_popup = popup;
      shown_hover = hover;
    }
    // A quit signal closes the menu; the pump then ends the program.
    if (quit_signal_received()) break;
    SDL_Event e;
    // The timeout lets the loop look at the quit signal about every 50 ms even when no event
    // comes.
    if (!SDL_WaitEventTimeout(&e, 50)) continue;
    // Fetched anew on each pass, because the pointer may have moved on to another drop-down.
    const auto& items = m->popups[size_t(popup)].items;
    auto item_at = [&](int x, int y) {
      // Rows begin 2 pixels below the strip. That bound is tested before dividing, since -1
      // divided by the row height rounds to 0 and would hit the first item. With rows 20 high, 43
      // pixels into the list gives index 2.
      if (x < left || x >= left + kPopupWidth || y < kStrip + 2) return -1;
      int k = (y - kStrip - 2) / kMenuItemHeight;
      return k < static_cast<int>(items.size()) ? k : -1;
    };
    switch (e.type) {
      case SDL_MOUSEMOTION:
        hover = item_at(e.motion.x, e.motion.y);
        // Passing over another label switches to its drop-down. left must follow, as item_at tests
        // against it, and the old highlight means nothing in the new list.
        if (int p = PopupAt(n, e.motion.x, e.motion.y); p >= 0 && p != popup) {
          popup = p;
          left = MenuPainter::PopupLeft(*m, popup);
          hover = -1;
        }
        break;
      // The release decides, not the press. Letting go of the press that opened the menu lands on
      // a label, which is neither an item nor outside, so the menu stays open. A grayed item also
      // leaves it open.
      case SDL_MOUSEBUTTONUP: {
        int k = item_at(e.button.x, e.button.y);
        if (k >= 0) {
          if (!items[size_t(k)].grayed) {
            chosen = items[size_t(k)].id;
            done = true;
          }
        } else if (PopupAt(n, e.button.x, e.button.y) < 0) {
          done = true;
        }
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) done = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) done = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          sink.Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
          done = true;
        }
        break;
      case SDL_QUIT:
        sink.Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        done = true;
        break;
    }
  }
  // The end of the loop is announced before the chosen command is queued. An id of 0 counts as no
  // choice.
  sink.Send(hwnd, WM_EXITMENULOOP, 0, 0);
  if (chosen) sink.Post(hwnd, WM_COMMAND, chosen, 0);
  // Takes the drop-down off the screen again.
  Redraw(hwnd, n);
}

// Keys without a virtual key are dropped. The others are posted in the Win32 form, as system keys
// when Alt is held or the key is F10.
void SdlBackend::TranslateKey(HWND hwnd, const SDL_KeyboardEvent& k, IMessageSink& sink) {
  uint32_t vk = vk_of(k.keysym.sym);
  if (!vk) return;
  bool down = k.type == SDL_KEYDOWN;
  // The release of Alt itself no longer carries the modifier, so the key is tested as well.
  bool alt = (k.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
  bool sys = alt || vk == VK_F10;
  uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // Repeat count 1 in bit 0, SDL's scancode from bit 16, Alt in bit 29, was-down in bit 30,
  // released in bit 31. A, scancode 4, gives 0x40001 when first pressed and 0xC0040001 when
  // released.
  intptr_t lp = 1 | (intptr_t(k.keysym.scancode & 0xFF) << 16) | (alt ? (1 << 29) : 0) |
                (k.repeat ? (1 << 30) : 0) | (down ? 0 : (intptr_t(3) << 30));
  sink.Post(hwnd, msg, vk, lp);
  // F10 opens the menu as a window menu's keyboard access does.
  if (down && vk == VK_F10) {
    if (Native* n = Find(hwnd); n && n->state.menu && !n->state.menu->popups.empty()) MenuLoop(hwnd, *n, 0, sink);
  }
}

// Empties SDL's queue. Events that name a window are matched to its HWND first and dropped if it
// is not ours. Messages are only posted here, to be handled later, but redraws happen at once.
void SdlBackend::PumpEvents(IMessageSink& sink) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    HWND hwnd = nullptr;
    Native* n = nullptr;
    switch (e.type) {
      case SDL_QUIT:
        // This event names no window, so the main one gets the same close request as from its
        // close button.
        if (HWND w = main_window()) sink.Post(w, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case SDL_WINDOWEVENT:
        n = FindBySdlId(e.window.windowID, &hwnd);
        if (!n) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            sink.Post(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: {
            bool click = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
            sink.Post(hwnd, WM_ACTIVATEAPP, 1, 0);
            // The low word tells whether a click activated the window, judged by the left button
            // being held now; the high word is nonzero when it was minimised.
            sink.Post(hwnd, WM_ACTIVATE, (click ? WA_CLICKACTIVE : WA_ACTIVE) | (n->minimised ? 0x10000u : 0u), 0);
            break;
          }
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // The reverse of the order on gaining focus: the window is deactivated first, then the
            // application.
            sink.Post(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
            sink.Post(hwnd, WM_ACTIVATEAPP, 0, 0);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
            sink.Post(hwnd, WM_ERASEBKGND, 0, 0);
            sink.Post(hwnd, WM_PAINT, 0, 0);
            // Shows the stored picture now instead of waiting until the posted paint is handled.
            Redraw(hwnd, *n);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Redraw(hwnd, *n);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            n->minimised = true;
            note_native_iconic(hwnd, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            // ApplyGeometry clears the flag when it restores a window itself, so only a restore
            // from outside posts the command.
            if (n->minimised) {
              // The window still counts as iconic until the restore command has been seen.
              n->minimised = false;
              sink.Post(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
            }
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            sink.Post(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
            // The program gets the maximise request as a command; the window itself goes back to
            // its normal size.
            if (n->mode == 0) SDL_RestoreWindow(n->window);
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        n = FindBySdlId(e.key.windowID, &hwnd);
        if (n) TranslateKey(hwnd, e.key, sink);
        break;
      case SDL_TEXTINPUT:
        // Committed text reaches the focused edit box as its CP932 bytes (what does not convert
        // is dropped); the composition it came from is over.
        n = FindBySdlId(e.text.windowID, &hwnd);
        if (!n) break;
        set_composition("");
        // One message per byte, so a two-byte character arrives as two: あ comes as 0x82, then
        // 0xA0. The unsigned type keeps such bytes from being sign-extended.
        for (unsigned char c : utf8_to_sjis(e.text.text)) sink.Post(hwnd, WM_CHAR, c, 1);
        break;
      case SDL_TEXTEDITING:
        set_composition(e.edit.text);
        break;
      case SDL_MOUSEWHEEL: {
        n = FindBySdlId(e.wheel.windowID, &hwnd);
        if (!n) break;
        POINT at;
        CursorScreen(at);
        // One notch is 120. The 16-bit cast keeps a negative value inside its word: one notch back
        // is -120, or 0xFF88, which makes the parameter 0xFF880000.
        uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(e.wheel.y * 120));
        sink.Post(hwnd, WM_MOUSEWHEEL, uintptr_t(delta) << 16, point_lparam(at.x, at.y));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        n = FindBySdlId(e.button.windowID, &hwnd);
        if (!n) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        bool strip = n->state.menu && e.button.y < kStrip && (n->mode == 0 || n->state.menu);
        // Clicks on the strip end here: they reach the game neither as a message nor through the
        // latch. Only a press on a label does something.
        if (strip) {
          int p = PopupAt(*n, e.button.x, e.button.y);
          if (down && p >= 0) MenuLoop(hwnd, *n, p, sink);
          break;
        }
        // Client coordinates start below the strip: with one 24 high, a click at y 100 is posted
        // as 76.
        POINT c{e.button.x, e.button.y - StripHeight(*n)};
        // The game reads the buttons once a frame; a tap released within one must still count.
        if (down && e.button.button == SDL_BUTTON_LEFT) m_abPressLatch[0] = true;
        if (down && e.button.button == SDL_BUTTON_RIGHT) m_abPressLatch[1] = true;
        if (down && e.button.button == SDL_BUTTON_MIDDLE) m_abPressLatch[2] = true;
        uint32_t msg = 0;
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        // The middle button has no message here; the game learns of it only through ButtonDown.
        if (msg) sink.Post(hwnd, msg, 0, point_lparam(c.x, c.y));
        break;
      }
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The renderer's textures are gone: everything is uploaded and drawn again.
        for (auto& [h, nat] : m_natives) Redraw(h, nat);
        break;
      default:
        break;
    }
  }
}

void SdlBackend::WaitEvents(uint32_t timeout_ms) {
  // The clamp keeps a large timeout from turning into a negative int, which SDL takes as waiting
  // for ever. With a null event the one that arrived stays queued for PumpEvents.
  SDL_WaitEventTimeout(nullptr, int(std::min<uint32_t>(timeout_ms, 0x7FFFFFFF)));
}

// Pushes an event of our own so that a running WaitEvents returns; PumpEvents then ignores it.
// Does nothing before Init has succeeded or without a registered number.
void SdlBackend::Wake() {
  if (!m_ready || m_wakeEvent == uint32_t(-1)) return;
  SDL_Event e{};
  e.type = m_wakeEvent;
  SDL_PushEvent(&e);
}

// Counts a latched press as input too but leaves the latch set, so ButtonDown still reports it.
bool SdlBackend::AnyInputDown() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (int i = 0; i < count; ++i)
    if (keys[i]) return true;
  return SDL_GetMouseState(nullptr, nullptr) != 0 || m_abPressLatch[0] || m_abPressLatch[1] || m_abPressLatch[2];
}

bool SdlBackend::HasFocus(HWND hwnd) {
  Native* n = Find(hwnd);
  return n && (SDL_GetWindowFlags(n->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlBackend::CursorScreen(POINT& pt) {
  // Over a window of ours, where its last motion event put the pointer: SDL reads the desktop's
  // position again only after a relative move, so an absolute one (a tablet, a remote desktop, a
  // warp) would go unseen until then.
  int x, y;
  if (SDL_Window* over = SDL_GetMouseFocus()) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&x, &y);
    SDL_GetWindowPosition(over, &wx, &wy);
    pt = POINT{wx + x, wy + y};
    return true;
  }
  SDL_GetGlobalMouseState(&x, &y);
  pt = POINT{x, y};
  return true;
}

// SDL's window position is that of the client area, so only the strip is left to subtract. For a
// window at (100, 50) with a strip 24 high, screen (110, 80) becomes (10, 6). An unknown window
// gives the point back unchanged; ClientToScreen is the inverse.
POINT SdlBackend::ScreenToClient(HWND hwnd, POINT screen) {
  Native* n = Find(hwnd);
  if (!n) return screen;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(n->window, &wx, &wy);
  return POINT{screen.x - wx, screen.y - wy - StripHeight(*n)};
}

POINT SdlBackend::ClientToScreen(HWND hwnd, POINT client) {
  Native* n = Find(hwnd);
  if (!n) return client;
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(n->window, &wx, &wy);
  return POINT{client.x + wx, client.y + wy + StripHeight(*n)};
}

void SdlBackend::WarpCursor(POINT screen) { SDL_WarpMouseGlobal(screen.x, screen.y); }

// Asks for the first display, the one full screen uses; if SDL cannot tell, this and DesktopHeight
// together give 1920x1080.
int32_t SdlBackend::DesktopWidth() {
  SDL_DisplayMode m;
  return SDL_GetDesktopDisplayMode(0, &m) == 0 ? m.w : 1920;
}

int32_t SdlBackend::DesktopHeight() {
  SDL_DisplayMode m;
  return SDL_GetDesktopDisplayMode(0, &m) == 0 ? m.h : 1080;
}

int32_t SdlBackend::DesktopBitsPerPixel() {
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) != 0) return 32;
  int bpp = SDL_BITSPERPIXEL(m.format);
  // SDL counts only the colour bits, so a format without alpha stored in 32-bit words is reported
  // as 24.
  return bpp == 24 ? 32 : bpp;
}

// An error count is negative and leaves the list empty. The refresh rate is not carried over, so
// modes that differ only in it appear as equal entries.
std::vector<DisplayMode> SdlBackend::DisplayModes() {
  std::vector<DisplayMode> out;
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    const int bpp = SDL_BITSPERPIXEL(m.format);
    // A 24-bit desktop is a 32-bit one to the program, as for the desktop's own mode.
    out.push_back(DisplayMode{m.w, m.h, bpp == 24 ? 32 : bpp});
  }
  return out;
}

// Reads the state SDL holds now, by position, so it does not change with the keyboard layout. A
// key number missing from the table counts as up.
bool SdlBackend::KeyDown(int dik) {
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (const auto& d : kDikTable)
    if (d.dik == dik) return d.scan < count && keys[d.scan];
  return false;
}

// Indexes 0, 1 and 2 are left, right and middle, as in the latch. Reading clears the latch: after
// a tap that began and ended between two calls, the first call returns true and the next false.
bool SdlBackend::ButtonDown(int button) {
  if (button < 0 || button > 2) return false;
  const Uint32 s = SDL_GetMouseState(nullptr, nullptr);
  const Uint32 mask[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
  bool& latch = m_abPressLatch[button];
  const bool down = (s & mask[button]) != 0 || latch;
  latch = false;
  return down;
}

int SdlBackend::MessageBox(HWND owner, const std::string& text, const std::string& caption, uint32_t type) {
  Native* n = Find(owner);
  // An unknown owner gives a box without a parent window. The callback lets the box have our
  // windows redrawn, each with its menu closed.
  return show_message_box(n ? n->window : nullptr, m_font.get(), text, caption, type, [this] {
    for (auto& [h, w] : m_natives) Redraw(h, w);
  });
}

bool SdlBackend::Open(const std::string& target) { return spawn_desktop_opener(target); }

// Returns false for an unknown window; otherwise the presenter reports size and success.
bool SdlBackend::ReadWindowPixels(HWND hwnd, std::vector<uint8_t>& out, int& width, int& height) {
  Native* n = Find(hwnd);
  return n && n->presenter->ReadPixels(out, width, height);
}

}  // namespace plat::sdl
