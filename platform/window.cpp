/*
 * Keeps the program's windows, their message queue and their pictures, and passes what must appear
 * on screen to the backend's video. Messages enter through post_message, leave the queue in
 * peek_message and reach the window's procedure through dispatch_message, while send_message calls
 * the procedure directly. Drawing goes into a picture in memory and marks what changed;
 * flush_window, run on each peek_message, presents those parts. One lock guards the queue and the
 * pending cursor move, another the pictures. A destroyed window stays in the list, no longer
 * alive, until release_window frees it.
 */
#include "platform/window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/cp932.h"
#include "platform/dirty_rects.h"
#include "platform/edit_box.h"
#include "platform/messages.h"
#include "platform/quit_signal.h"
#include "platform/trace.h"

namespace plat {

// Holds both the state handed to the native window and the picture it shows, at 4 bytes a pixel.
// The overlay's pixels are kept apart, in rows packed to its own width, so that they can be put
// back over whatever the window draws.
struct Window {
  WndProc proc = nullptr;
  void* user_data = nullptr;
  NativeWindowState state;
  std::string title_sjis;
  uint32_t ex_style = 0;
  bool alive = false;
  // Set before WM_DESTROY goes out, so that a destroy_window call from within the procedure
  // returns at once.
  bool destroying = false;
  bool native = false;
  int picture_mode = 0;
  RECT picture_dest{0, 0, kPictureWidth, kPictureHeight};
  std::vector<uint8_t> picture;
  DirtyRects dirty;
  bool has_overlay = false;
  bool overlay_shown = false;
  RECT overlay{};
  std::vector<uint8_t> overlay_pixels;
};

namespace {

std::mutex g_queue_lock;
// The pictures, their changes and their overlays.
std::recursive_mutex g_picture_lock;
std::deque<Msg> g_queue;
std::map<std::string, WndProc> g_classes;
// The unique_ptr keeps a window at one address while the vector grows, since that address is the
// HWND.
std::vector<std::unique_ptr<Window>> g_windows;
HWND g_main = nullptr;
HWND g_focus = nullptr;
std::thread::id g_main_thread = std::this_thread::get_id();
POINT g_pending_warp;
bool g_has_pending_warp = false;
uint64_t g_handled = 0;

IVideo* video() { return backend().video; }

void update_native(HWND w) {
  if (w->native && video()) video()->Update(w, w->state);
}

class Sink : public IMessageSink {
 public:
  void Post(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    post_message(hwnd, msg, wp, lp);
  }
  intptr_t Send(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) override {
    return send_message(hwnd, msg, wp, lp);
  }
};
Sink g_sink;

// Compares addresses without reading the object, so a handle can be tested before it is followed.
bool known(HWND w) {
  for (auto& p : g_windows)
    if (p.get() == w) return true;
  return false;
}

}  // namespace

bool register_window_class(const std::string& name, WndProc proc) {
  if (!proc) return false;
  // A second registration replaces the first, but windows already created keep the procedure
  // copied into them.
  g_classes[name] = proc;
  return true;
}

HWND create_window(const WindowCreate& desc) {
  auto it = g_classes.find(desc.class_name);
  if (it == g_classes.end()) return nullptr;
  auto w = std::make_unique<Window>();
  w->proc = it->second;
  w->title_sjis = desc.title;
  w->state.title_utf8 = sjis_to_utf8(desc.title);
  w->state.style = desc.style;
  w->state.x = desc.x;
  w->state.y = desc.y;
  w->state.width = desc.width;
  w->state.height = desc.height;
  w->state.menu = desc.menu;
  w->ex_style = desc.ex_style;
  w->picture.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4, 0);
  // The window enters the list only after this succeeds; on failure the unique_ptr frees it.
  // Messages sent to it during the call get 0, as known does not find it yet.
  if (!video() || !video()->CreateNative(w.get(), w->state)) return nullptr;
  w->native = true;
  w->alive = true;
  HWND h = w.get();
  g_windows.push_back(std::move(w));
  // The first window becomes the main one, and so does the first created after the main window is
  // released.
  if (!g_main) {
    g_main = h;
    g_main_thread = std::this_thread::get_id();
  }
  return h;
}

void destroy_window(HWND hwnd) {
  if (!known(hwnd) || !hwnd->alive || hwnd->destroying) return;
  hwnd->destroying = true;
  // The window still counts as alive during WM_DESTROY; afterwards the handle stays valid until
  // release_window, but show_window can no longer make it visible.
  send_message(hwnd, WM_DESTROY, 0, 0);
  hwnd->alive = false;
  hwnd->state.visible = false;
  update_native(hwnd);
}

void release_window(HWND hwnd) {
  for (size_t i = 0; i < g_windows.size(); ++i) {
    if (g_windows[i].get() != hwnd) continue;
    // The native window goes first, while the handle passed to the backend still points to an
    // object.
    if (hwnd->native && video()) video()->DestroyNative(hwnd);
    if (g_main == hwnd) g_main = nullptr;
    if (g_focus == hwnd) g_focus = nullptr;
    {
      std::lock_guard<std::mutex> lk(g_queue_lock);
      // Queued messages keep their place but lose the handle, and dispatch_message passes over
      // them.
      for (auto& m : g_queue)
        if (m.hwnd == hwnd) m.hwnd = nullptr;
    }
    g_windows.erase(g_windows.begin() + static_cast<long>(i));
    return;
  }
}

bool is_window_alive(HWND hwnd) { return known(hwnd) && hwnd->alive; }
HWND main_window() { return g_main; }

// Closing runs in steps that go back through the window's procedure: F4 in WM_SYSKEYDOWN sends
// SC_CLOSE, that sends WM_CLOSE, and only WM_CLOSE destroys. A procedure can stop the chain at
// each step by not passing the message here.
intptr_t def_window_proc(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) {
  (void)lp;
  switch (msg) {
    case WM_CLOSE:
      destroy_window(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
          send_message(hwnd, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          show_window(hwnd, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          show_window(hwnd, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_SYSKEYDOWN:
      if (wp == VK_F4) send_message(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

// One pass of the main loop: move the cursor if a worker asked, present the changes, collect the
// backend's events, then hand out at most one message. False means that the queue was empty.
bool peek_message(Msg& out) {
  {
    POINT warp;
    bool has = false;
    {
      std::lock_guard<std::mutex> lk(g_queue_lock);
      has = g_has_pending_warp;
      warp = g_pending_warp;
      g_has_pending_warp = false;
    }
    if (has && video()) video()->WarpCursor(warp);
  }
  for (auto& w : g_windows) flush_window(w.get());
  if (video()) video()->PumpEvents(g_sink);
  // A quit signal ends the program as a confirmed quit does, without asking.
  if (quit_signal_received() && g_main) destroy_window(g_main);
  std::lock_guard<std::mutex> lk(g_queue_lock);
  if (g_queue.empty()) return false;
  out = g_queue.front();
  g_queue.pop_front();
  return true;
}

// Does not sleep while a pass has work waiting: a quit signal, a queued message or a cursor move.
void wait_for_messages(uint32_t timeout_ms) {
  if (quit_signal_received()) return;
  {
    std::lock_guard<std::mutex> lk(g_queue_lock);
    if (!g_queue.empty() || g_has_pending_warp) return;
  }
  if (video()) video()->WaitEvents(timeout_ms);
}

intptr_t dispatch_message(const Msg& msg) {
  // Drops messages whose window has been released, and those posted without one, such as WM_QUIT,
  // which the loop has to look for itself.
  if (!msg.hwnd || !known(msg.hwnd)) return 0;
  // The keyboard belongs to the focused edit box over the window.
  if (route_to_edit_box(msg)) return 0;
  return send_message(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool post_message(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) {
  {
    std::lock_guard<std::mutex> lk(g_queue_lock);
    g_queue.push_back(Msg{hwnd, msg, wp, lp});
  }
  // A worker's message must not wait for the main loop's next wake-up.
  if (std::this_thread::get_id() != g_main_thread && video()) video()->Wake();
  return true;
}

// Runs the procedure on the calling thread before returning, past the queue and the edit box.
intptr_t send_message(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp) {
  if (!known(hwnd) || !hwnd->proc) return 0;
  ++g_handled;
  return hwnd->proc(hwnd, msg, wp, lp);
}

uint64_t messages_handled() { return g_handled; }

// Only queues WM_QUIT behind what is already waiting, with the code in wParam.
void post_quit_message(int code) { post_message(nullptr, WM_QUIT, static_cast<uintptr_t>(code), 0); }

void set_user_data(HWND hwnd, void* data) {
  if (known(hwnd)) hwnd->user_data = data;
}
void* get_user_data(HWND hwnd) { return known(hwnd) ? hwnd->user_data : nullptr; }

void set_window_text(HWND hwnd, const std::string& sjis) {
  if (!known(hwnd)) return;
  hwnd->title_sjis = sjis;
  hwnd->state.title_utf8 = sjis_to_utf8(sjis);
  if (hwnd == g_main) trace("caption", hwnd->state.title_utf8);
  update_native(hwnd);
}

std::string get_window_text(HWND hwnd) { return known(hwnd) ? hwnd->title_sjis : std::string(); }

void set_window_style(HWND hwnd, uint32_t style) {
  if (!known(hwnd)) return;
  hwnd->state.style = style;
  update_native(hwnd);
}
uint32_t get_window_style(HWND hwnd) { return known(hwnd) ? hwnd->state.style : 0; }
void set_window_ex_style(HWND hwnd, uint32_t ex_style) {
  if (known(hwnd)) hwnd->ex_style = ex_style;
}

// Returns whether the window was visible before, not whether the command worked. A minimized
// window still counts as visible, and commands not listed show it without changing iconic.
bool show_window(HWND hwnd, int cmd) {
  if (!known(hwnd)) return false;
  bool was_visible = hwnd->state.visible;
  switch (cmd) {
    case SW_HIDE:
      hwnd->state.visible = false;
      break;
    case SW_MINIMIZE:
      hwnd->state.visible = true;
      hwnd->state.iconic = true;
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
      hwnd->state.visible = true;
      hwnd->state.iconic = false;
      break;
    default:
      hwnd->state.visible = true;
      break;
  }
  if (!hwnd->alive) hwnd->state.visible = false;
  update_native(hwnd);
  return was_visible;
}

bool is_window_visible(HWND hwnd) { return known(hwnd) && hwnd->state.visible; }
bool is_iconic(HWND hwnd) { return known(hwnd) && hwnd->state.iconic; }

void set_window_pos(HWND hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy) {
  if (!known(hwnd)) return;
  hwnd->state.x = x;
  hwnd->state.y = y;
  hwnd->state.width = cx;
  hwnd->state.height = cy;
  update_native(hwnd);
}

void set_foreground(HWND hwnd) { (void)hwnd; }
void set_focus(HWND hwnd) {
  if (known(hwnd)) g_focus = hwnd;
}
HWND get_focus() { return g_focus; }

// Null unless the main window is alive, shown, not minimized and, where there is video, has the
// focus.
HWND get_active_window() {
  HWND w = g_main;
  if (!w || !w->alive || !w->state.visible || w->state.iconic) return nullptr;
  if (video() && !video()->HasFocus(w)) return nullptr;
  return w;
}

// Mode 0 reports the fixed picture size and the other modes the whole screen, whatever the
// window's own size.
RECT get_client_rect(HWND hwnd) {
  RECT r;
  if (!known(hwnd)) return r;
  if (hwnd->picture_mode == 0) {
    r.right = kPictureWidth;
    r.bottom = kPictureHeight;
  } else {
    r.right = system_metric(Metric::ScreenWidth);
    r.bottom = system_metric(Metric::ScreenHeight);
  }
  return r;
}

RECT get_window_rect(HWND hwnd) {
  RECT r;
  if (!known(hwnd)) return r;
  r.left = hwnd->state.x;
  r.top = hwnd->state.y;
  r.right = hwnd->state.x + hwnd->state.width;
  r.bottom = hwnd->state.y + hwnd->state.height;
  return r;
}

bool client_to_screen(HWND hwnd, POINT& pt) {
  if (!known(hwnd) || !video()) return false;
  pt = video()->ClientToScreen(hwnd, pt);
  return true;
}

bool screen_to_client(HWND hwnd, POINT& pt) {
  if (!known(hwnd) || !video()) return false;
  pt = video()->ScreenToClient(hwnd, pt);
  return true;
}

bool get_cursor_pos_screen(POINT& pt) { return video() && video()->CursorScreen(pt); }

void set_cursor_pos_screen(POINT pt) {
  if (!video()) return;
  // The cursor is moved on the main thread only; a worker's request waits for the next pass.
  if (std::this_thread::get_id() == g_main_thread) {
    video()->WarpCursor(pt);
    return;
  }
  {
    std::lock_guard<std::mutex> lk(g_queue_lock);
    // Only the latest request is kept; an earlier one not yet carried out is overwritten.
    g_pending_warp = pt;
    g_has_pending_warp = true;
  }
  video()->Wake();
}

void set_picture_mode(HWND hwnd, int mode, const RECT& dest) {
  if (!known(hwnd)) return;
  hwnd->picture_mode = mode;
  hwnd->picture_dest = dest;
  if (video()) video()->SetPictureMode(hwnd, mode, dest);
  // The pixels are the same but may land elsewhere, so the whole picture has to be presented
  // again.
  invalidate_picture(hwnd);
}
int picture_mode(HWND hwnd) { return known(hwnd) ? hwnd->picture_mode : 0; }
RECT picture_rect(HWND hwnd) { return known(hwnd) ? hwnd->picture_dest : RECT{0, 0, kPictureWidth, kPictureHeight}; }

void set_menu(HWND hwnd, Menu* menu) {
  if (!known(hwnd)) return;
  hwnd->state.menu = menu;
  update_native(hwnd);
}
Menu* get_menu(HWND hwnd) { return known(hwnd) ? hwnd->state.menu : nullptr; }
void draw_menu_bar(HWND hwnd) { update_native(hwnd); }

// Without video the screen counts as 1920 by 1080; frame, caption and menu sizes are fixed.
int32_t system_metric(Metric m) {
  switch (m) {
    case Metric::ScreenWidth:
      return video() ? video()->DesktopWidth() : 1920;
    case Metric::ScreenHeight:
      return video() ? video()->DesktopHeight() : 1080;
    case Metric::DlgFrameX:
    case Metric::DlgFrameY:
      return 3;
    case Metric::CaptionHeight:
      return 23;
    case Metric::MenuHeight:
      return 20;
  }
  return 0;
}

int32_t desktop_bits_per_pixel() { return video() ? video()->DesktopBitsPerPixel() : 32; }

std::vector<DisplayMode> display_modes() { return video() ? video()->DisplayModes() : std::vector<DisplayMode>{}; }

void blit_to_window(HWND hwnd, const uint8_t* src, int32_t src_width, int32_t src_height,
                    int32_t src_pitch, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd) || !src || w <= 0 || h <= 0) return;
  // Clip against the source and the picture, moving both starts together.
  int64_t x0 = dx, y0 = dy, x1 = int64_t(dx) + w, y1 = int64_t(dy) + h;
  // A source column is the picture column plus ox. With dx -10, w 100, sx 0 and a source 50 wide,
  // ox is 10: x0 is raised to 0 and x1 lowered from 90 to 40, so source columns 10 to 49 fill
  // picture columns 0 to 39.
  int64_t ox = int64_t(sx) - dx, oy = int64_t(sy) - dy;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x0 + ox < 0) x0 = -ox;
  if (y0 + oy < 0) y0 = -oy;
  if (x1 > kPictureWidth) x1 = kPictureWidth;
  if (y1 > kPictureHeight) y1 = kPictureHeight;
  if (x1 + ox > src_width) x1 = src_width - ox;
  if (y1 + oy > src_height) y1 = src_height - oy;
  if (x1 <= x0 || y1 <= y0) return;
  // Only what differs from the picture reaches the next present: a redraw of the same pixels
  // (a still page redrawn by the refresh) presents nothing.
  const uint8_t* s = src + (y0 + oy) * int64_t(src_pitch) + (x0 + ox) * 4;
  hwnd->dirty.Add(copy_changed_pixels(hwnd->picture.data(), kPictureWidth * 4, s, src_pitch, int32_t(x0),
                                      int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0)));
  if (hwnd->has_overlay && hwnd->overlay_shown) {
    // The child picture covers what the window draws under it.
    const RECT& o = hwnd->overlay;
    const int64_t ix0 = std::max<int64_t>(x0, o.left), iy0 = std::max<int64_t>(y0, o.top);
    const int64_t ix1 = std::min<int64_t>(x1, o.right), iy1 = std::min<int64_t>(y1, o.bottom);
    const int32_t opitch = (o.right - o.left) * 4;
    for (int64_t y = iy0; y < iy1; ++y)
      if (ix1 > ix0)
        std::memcpy(hwnd->picture.data() + (y * kPictureWidth + ix0) * 4,
                    hwnd->overlay_pixels.data() + (y - o.top) * opitch + (ix0 - o.left) * 4, size_t(ix1 - ix0) * 4);
  }
}

void set_overlay(HWND hwnd, const RECT& r, bool shown) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd)) return;
  RECT c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kPictureWidth), std::min(r.bottom, kPictureHeight)};
  // A rectangle wholly outside becomes empty; a negative width would turn into a huge size_t
  // below.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  const bool moved = !hwnd->has_overlay || c.left != hwnd->overlay.left || c.top != hwnd->overlay.top ||
                     c.right != hwnd->overlay.right || c.bottom != hwnd->overlay.bottom;
  // A new place or size starts with zeroed pixels; with the same rectangle the last drawn ones
  // stay.
  if (moved) hwnd->overlay_pixels.assign(size_t(c.right - c.left) * size_t(c.bottom - c.top) * 4, 0);
  hwnd->has_overlay = true;
  hwnd->overlay = c;
  // An overlay already shown at the same place is in the picture, so nothing is copied.
  if (shown && (moved || !hwnd->overlay_shown)) {
    const int32_t opitch = (c.right - c.left) * 4;
    for (int32_t y = c.top; y < c.bottom; ++y)
      std::memcpy(hwnd->picture.data() + (size_t(y) * kPictureWidth + size_t(c.left)) * 4,
                  hwnd->overlay_pixels.data() + size_t(y - c.top) * size_t(opitch), size_t(opitch));
    if (c.right > c.left && c.bottom > c.top) hwnd->dirty.Add(c);
  }
  hwnd->overlay_shown = shown;
}

void draw_overlay(HWND hwnd, const uint8_t* src, int32_t pitch) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd) || !hwnd->has_overlay || !src) return;
  const RECT& o = hwnd->overlay;
  const int32_t w = o.right - o.left, h = o.bottom - o.top;
  if (w <= 0 || h <= 0) return;
  // Stored even while hidden, so that set_overlay can show the latest pixels later. src starts at
  // the clipped overlay's top left corner and must cover its width and height.
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(hwnd->overlay_pixels.data() + size_t(y) * size_t(w) * 4, src + int64_t(y) * pitch, size_t(w) * 4);
  if (!hwnd->overlay_shown) return;
  hwnd->dirty.Add(copy_changed_pixels(hwnd->picture.data(), kPictureWidth * 4, hwnd->overlay_pixels.data(), w * 4,
                                      o.left, o.top, w, h));
}

RECT overlay_rect(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd) || !hwnd->has_overlay) return RECT{};
  return hwnd->overlay;
}

// The WM_PAINT goes out after the picture lock is released, and is only queued: the old pixels
// stay in the picture until the window draws over them.
void remove_overlay(HWND hwnd) {
  {
    std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
    if (!known(hwnd) || !hwnd->has_overlay) return;
    hwnd->has_overlay = false;
    hwnd->overlay_shown = false;
    hwnd->overlay_pixels.clear();
    hwnd->overlay_pixels.shrink_to_fit();
  }
  // As when a child window goes away: the parent paints what lay under it.
  post_message(hwnd, WM_PAINT, 0, 0);
}

const uint8_t* window_picture(HWND hwnd) { return known(hwnd) ? hwnd->picture.data() : nullptr; }

void flush_window(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd) || !hwnd->native || hwnd->dirty.Empty()) return;
  // List and pixels are taken under one lock, which is held through Present, so no blit can change
  // the picture half way.
  const std::vector<RECT> rects = hwnd->dirty.Rects();
  hwnd->dirty.Clear();
  if (video()) video()->Present(hwnd, hwnd->picture.data(), rects);
}

bool window_has_changes(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  return known(hwnd) && !hwnd->dirty.Empty();
}

void note_native_iconic(HWND hwnd, bool iconic) {
  // Recorded without update_native, so nothing is sent back to the video.
  if (known(hwnd)) hwnd->state.iconic = iconic;
}

void invalidate_picture(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> pl(g_picture_lock);
  if (!known(hwnd)) return;
  // Needed where pixels did not change, since a blit of equal pixels marks nothing.
  hwnd->dirty.Add(RECT{0, 0, kPictureWidth, kPictureHeight});
}

}  // namespace plat
