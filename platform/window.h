// The program's windows, their message queue and procedure, and the picture they show.
// Messages are handed out one per pump pass; posting is thread-safe; sending calls the window
// procedure at once on the calling (main) thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/types.h"

namespace plat {

using WndProc = intptr_t (*)(HWND, uint32_t, uintptr_t, intptr_t);

struct WindowCreate {
  std::string class_name;
  std::string title;  // CP932
  int32_t x = 0, y = 0, width = 1280, height = 720;
  uint32_t style = 0, ex_style = 0;
  Menu* menu = nullptr;
};

// The picture of a window: what the player sees. The engine's display screen reaches it through
// blit_to_window.
constexpr int kPictureWidth = 1280;
constexpr int kPictureHeight = 720;

bool register_window_class(const std::string& name, WndProc proc);
// nullptr when the class is unknown or the native window could not be made.
HWND create_window(const WindowCreate& desc);
// Sends WM_DESTROY once through the procedure, then hides the window; the handle stays valid
// (dead) until release_window.
void destroy_window(HWND hwnd);
void release_window(HWND hwnd);
bool is_window_alive(HWND hwnd);
HWND main_window();

intptr_t def_window_proc(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp);
// Takes at most one message; false when none is queued.
bool peek_message(Msg& out);
// Blocks until a message is queued or a native event arrives, or timeout_ms pass; returns at
// once when a message is already waiting. A post from another thread ends the wait.
void wait_for_messages(uint32_t timeout_ms);
intptr_t dispatch_message(const Msg& msg);
// How many times a window procedure has been called (messages dispatched or sent): a count
// that has not moved means no message has been handled in between.
uint64_t messages_handled();
bool post_message(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp);
intptr_t send_message(HWND hwnd, uint32_t msg, uintptr_t wp, intptr_t lp);
void post_quit_message(int code);

void set_user_data(HWND hwnd, void* data);
void* get_user_data(HWND hwnd);
void set_window_text(HWND hwnd, const std::string& sjis);
std::string get_window_text(HWND hwnd);
void set_window_style(HWND hwnd, uint32_t style);
uint32_t get_window_style(HWND hwnd);
void set_window_ex_style(HWND hwnd, uint32_t ex_style);
bool show_window(HWND hwnd, int cmd);
bool is_window_visible(HWND hwnd);
bool is_iconic(HWND hwnd);
void set_window_pos(HWND hwnd, int32_t x, int32_t y, int32_t cx, int32_t cy);
void set_foreground(HWND hwnd);
void set_focus(HWND hwnd);
HWND get_focus();
// The active window of the program, nullptr while none is.
HWND get_active_window();
RECT get_client_rect(HWND hwnd);
RECT get_window_rect(HWND hwnd);
bool client_to_screen(HWND hwnd, POINT& pt);
bool screen_to_client(HWND hwnd, POINT& pt);
bool get_cursor_pos_screen(POINT& pt);
void set_cursor_pos_screen(POINT pt);
// 0 windowed, 1 scaled full screen, 2 centred full screen; dest is the picture's rectangle in
// the client area (the whole desktop-sized client in full screen).
void set_picture_mode(HWND hwnd, int mode, const RECT& dest);
int picture_mode(HWND hwnd);
RECT picture_rect(HWND hwnd);

void set_menu(HWND hwnd, Menu* menu);  // nullptr detaches it
Menu* get_menu(HWND hwnd);
void draw_menu_bar(HWND hwnd);

// System metrics the engine lays its window out by.
enum class Metric { ScreenWidth, ScreenHeight, DlgFrameX, DlgFrameY, CaptionHeight, MenuHeight };
int32_t system_metric(Metric m);
int32_t desktop_bits_per_pixel();
std::vector<DisplayMode> display_modes();

// Copies w x h pixels (B,G,R,A, pitch in bytes) from (sx, sy) of src to (dx, dy) of the window's
// picture, clipped to both; the pixels that changed are shown at the next flush.
void blit_to_window(HWND hwnd, const uint8_t* src, int32_t src_width, int32_t src_height,
                    int32_t src_pitch, int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t sx,
                    int32_t sy);
// The picture itself, 1280x720 B,G,R,A rows of 5120 bytes.
const uint8_t* window_picture(HWND hwnd);
// Presents what changed since the last flush (at most once per pump pass); nothing when nothing
// changed.
void flush_window(HWND hwnd);
// Whether the picture holds changes that the next flush will present.
bool window_has_changes(HWND hwnd);
// The picture's copies may come from a worker thread (a movie's frames) while the main thread
// presents; these calls and the picture's copies above take one lock.

// A child picture over the window's picture (the stand-in for a child window): while it is
// shown, what is copied to the window does not reach the picture inside its rectangle (picture
// points, clipped to the picture). Set again to move it; one per window.
void set_overlay(HWND hwnd, const RECT& r, bool shown);
// Its pixels: B,G,R,X rows of `pitch` bytes, the size of overlay_rect.
void draw_overlay(HWND hwnd, const uint8_t* src, int32_t pitch);
// Where it is (clipped to the picture); empty while there is none.
RECT overlay_rect(HWND hwnd);
// Takes it away; the window is told to paint its whole picture again.
void remove_overlay(HWND hwnd);

// For backends: the window manager minimised or restored the window by itself.
void note_native_iconic(HWND hwnd, bool iconic);
// For backends: the picture must be shown again whole (exposed, mode changed).
void invalidate_picture(HWND hwnd);

}  // namespace plat
