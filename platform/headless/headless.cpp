/*
 * Plays scripted input into the program under virtual time and records what comes out. Schedule
 * queues events by time; the clock asks where to stop next, moves there and calls OnAdvance, which
 * plays the sound first and then hands each due event to Apply. Apply changes the key, button and
 * cursor state that the program polls, posts window messages, or queues answers that MessageBox
 * takes later. The runner has to outlive its use as the backend, because Install hands out
 * pointers to it and its members.
 */
#include "platform/headless/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/cp932.h"
#include "platform/edit_box.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/png.h"
#include "platform/window.h"

namespace plat::headless {
namespace {

// Keeps a record on one line and tabs free as field separators: a, CR, LF, b comes out as the four
// characters a\nb.
std::string escape_field(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += "\\n";
    else if (c == '\t') r += "\\t";
    else if (c == '\r') continue;
    else r += c;
  }
  return r;
}

const char* answer_name(int id) {
  switch (id) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDYES: return "yes";
    case IDNO: return "no";
  }
  return "?";
}

}  // namespace

Runner::Runner(Config cfg) : m_cfg(std::move(cfg)) {
  if (!m_cfg.log_file.empty()) {
    m_logFile = std::fopen(m_cfg.log_file.c_str(), "w");
    // A failed open does not stop the run: m_logFile stays null and Log goes on in memory.
    if (!m_logFile) m_logError = std::strerror(errno);
  }
  if (!m_cfg.audio_out.empty() && !m_audio.SetWavFile(m_cfg.audio_out)) m_audioError = std::strerror(errno);
  m_dwAudioStart = m_clock.Now();
  m_clock.SetOnAdvance([this](uint32_t now) { OnAdvance(now); });
  // Time stops at the next scripted event, at the limit and at the sound's next notification,
  // whichever comes first (events past the limit never come): a sound thread's answer to it (a
  // refill, a sound's end) comes at its own millisecond however long the main loop sleeps.
  m_clock.SetNextStop([this]() -> std::optional<uint32_t> {
    std::optional<uint32_t> stop;
    if (m_next < m_events.size()) stop = m_events[m_next].ms;
    // The signed difference orders times across the 32-bit wrap: with a limit of 60000 and the
    // next event at 70000 it is -10000, so the limit becomes the stop.
    if (!m_limitReached && (!stop || static_cast<int32_t>(m_cfg.limit_ms - *stop) < 0)) stop = m_cfg.limit_ms;
    if (m_cfg.clocked_audio) {
      if (const std::optional<uint64_t> ms = m_audio.NextNotificationMs()) {
        // Notification times count from the start of the sound, so the start is added here and
        // taken off again in OnAdvance.
        const uint32_t at = m_dwAudioStart + static_cast<uint32_t>(*ms);
        if (!stop || static_cast<int32_t>(at - *stop) < 0) stop = at;
      }
    }
    return stop;
  });
}

Runner::~Runner() {
  uninstall_backend(this);
  if (m_logFile) std::fclose(m_logFile);
}

// Events for time 0 must be scheduled before this call to take effect in it; while there is no
// main window, Apply posts no messages for them.
void Runner::Install() {
  Backend b;
  b.clock = &m_clock;
  b.video = this;
  b.dialogs = this;
  b.trace = this;
  b.audio = &m_audio;
  if (m_cfg.lock_per_folder) {
    b.instance_suffix = "." + std::to_string(std::hash<std::string>{}(plat::program_dir()));
  }
  install_backend(b);
  // Events due at time 0 apply before the program starts.
  OnAdvance(m_clock.Now());
}

void Runner::Schedule(std::vector<InputEvent> events) {
  for (auto& e : events) m_events.push_back(std::move(e));
  // Only the part not yet applied is sorted, so m_next stays right when events are added in
  // mid-run. The stable sort keeps events of one millisecond in the order given.
  std::stable_sort(m_events.begin() + static_cast<long>(m_next), m_events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
}

std::vector<std::string> Runner::LogLines() {
  std::lock_guard<std::mutex> lk(m_logLock);
  return m_log;
}

void Runner::Log(std::string_view kind, std::string_view fields) {
  // The time is read before m_logLock is taken: a long run of reads makes Now move time on, which
  // can apply an event that logs too, and that nested call would block on a lock already held.
  std::string line = std::to_string(m_clock.Now()) + "\t" + std::string(kind);
  if (!fields.empty()) line += "\t" + std::string(fields);
  std::lock_guard<std::mutex> lk(m_logLock);
  m_log.push_back(line);
  if (m_logFile) {
    std::fprintf(m_logFile, "%s\n", line.c_str());
    std::fflush(m_logFile);
  }
}

void Runner::OnAdvance(uint32_t now) {
  // The sound plays up to the new time before anything due at that time happens.
  if (m_cfg.clocked_audio) m_audio.AdvanceToMs(uint32_t(now - m_dwAudioStart));
  while (m_next < m_events.size() && time_reached(now, m_events[m_next].ms)) {
    // The event is copied and m_next moved on before Apply, so a nested advance starts at the
    // following event and does not apply this one twice.
    InputEvent e = m_events[m_next++];
    Apply(e);
  }
  // Checked after the loop, so events due exactly at the limit still apply. PumpEvents acts on the
  // flag.
  if (!m_limitReached && time_reached(now, m_cfg.limit_ms)) m_limitReached = true;
}

void Runner::Apply(const InputEvent& e) {
  HWND w = main_window();
  switch (e.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: {
      bool down = e.kind == InputEvent::KeyDown;
      // Read before the key's own change is stored, so releasing Alt still counts as Alt held;
      // pressing it is covered by the VK_MENU test below.
      bool alt = m_keys[0x38] || m_keys[0xB8];
      m_keys[e.dik & 0xFF] = down;
      bool sys = e.vk == VK_MENU || alt || e.vk == VK_F10;
      uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      // Repeat count 1, key code from bit 16, Alt in bit 29, and bits 30 and 31 for a release:
      // RETURN (0x1C) gives 0x001C0001 down and 0xC01C0001 up.
      intptr_t lp = 1 | (intptr_t(e.dik & 0xFF) << 16) | (alt ? (1 << 29) : 0) | (down ? 0 : (intptr_t(3) << 30));
      if (w) post_message(w, msg, e.vk, lp);
      break;
    }
    case InputEvent::Mouse: {
      // The file speaks of picture points; the cursor lives in client points of the window.
      const RECT& r = m_pictureDest;
      int64_t w = r.right - r.left, h = r.bottom - r.top;
      // Division rounding up, for negative values too. On a picture 1920 wide, x = 1 maps to 1.5
      // and so to 2, and 2 * 1280 / 1920 truncates back to 1; rounding down would give 1, which
      // maps back to 0.
      auto up = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
      m_cursor = POINT{static_cast<int32_t>(r.left + up(int64_t(e.x) * w, 1280)),
                       static_cast<int32_t>(r.top + up(int64_t(e.y) * h, 720))};
      break;
    }
    case InputEvent::ButtonDown:
    case InputEvent::ButtonUp: {
      bool down = e.kind == InputEvent::ButtonDown;
      m_buttons[e.button] = down;
      if (down) m_pressLatch[e.button] = true;
      uint32_t msg = e.button == 0 ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
      POINT c = w ? ScreenToClient(w, m_cursor) : m_cursor;
      // The casts to 16 bits keep a negative x from spilling into the y half: x = -5, y = 10 packs
      // as 0x000AFFFB.
      intptr_t lp = (intptr_t(uint16_t(c.y)) << 16) | uint16_t(c.x);
      if (w) post_message(w, msg, (m_buttons[0] ? MK_LBUTTON : 0) | (m_buttons[1] ? MK_RBUTTON : 0), lp);
      break;
    }
    case InputEvent::Wheel: {
      // The signed step count becomes a 16-bit pattern for the high word: -1 gives -120, which is
      // 0xFF88.
      uint32_t delta = static_cast<uint16_t>(static_cast<int16_t>(e.value * 120));
      intptr_t lp = (intptr_t(uint16_t(m_cursor.y)) << 16) | uint16_t(m_cursor.x);
      if (w) post_message(w, WM_MOUSEWHEEL, uintptr_t(delta) << 16, lp);
      break;
    }
    case InputEvent::Menu: {
      Log("menu", std::to_string(e.value));
      Menu* m = w ? get_menu(w) : nullptr;
      MenuItem* item = m ? m->Find(static_cast<uint32_t>(e.value)) : nullptr;
      // As a click on the item: the menu loop ends, then the command arrives.
      if (w) post_message(w, WM_EXITMENULOOP, 0, 0);
      // An unknown or grayed item only closes the menu; no command follows.
      if (w && item && !item->grayed) post_message(w, WM_COMMAND, static_cast<uint32_t>(e.value), 0);
      break;
    }
    case InputEvent::Close:
      if (w) post_message(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case InputEvent::Answer:
      m_answers.push_back(e.value);
      break;
    case InputEvent::Text:
      // Committed text ends the composition it came from.
      set_composition("");
      if (w) {
        // One message per byte, so a two-byte character arrives as two. The unsigned type keeps
        // bytes above 0x7F from being sign-extended.
        for (unsigned char c : utf8_to_sjis(e.text)) post_message(w, WM_CHAR, c, 1);
      }
      break;
    case InputEvent::Compose:
      set_composition(e.text);
      break;
    case InputEvent::Dump:
      // Runs at once, while input is only posted: a dump in the same millisecond as a key shows
      // the picture before the program has handled that key.
      Dump(e.text, e.screen);
      break;
    case InputEvent::Hash:
      LogHashes();
      break;
    case InputEvent::SaveSlot:
    case InputEvent::LoadSlot:
      if (w) post_message(w, e.kind == InputEvent::SaveSlot ? QM_SAVE_SLOT : QM_LOAD_SLOT, uintptr_t(e.value), 0);
      break;
  }
}

bool Runner::View(const std::string& screen, ScreenView& v) {
  bool have = screen != "window" && m_screens && m_screens(screen, v);
  HWND w = main_window();
  // Only "display" falls back to the window's picture when the screen source has nothing; "window"
  // skips the source altogether.
  if (!have && (screen == "display" || screen == "window") && w) {
    v.pixels = window_picture(w);
    v.width = kPictureWidth;
    v.height = kPictureHeight;
    v.pitch = kPictureWidth * 4;
    have = v.pixels != nullptr;
  }
  return have;
}

void Runner::LogHashes() {
  std::string fields;
  for (const char* screen : {"display", "compose", "scene", "previous", "window"}) {
    ScreenView v;
    // FNV-1a over 64-bit words, row by row.
    uint64_t h = 0xCBF29CE484222325ull;
    if (View(screen, v)) {
      for (int32_t y = 0; y < v.height; ++y) {
        const uint8_t* row = v.pixels + size_t(y) * size_t(v.pitch);
        for (int32_t x = 0; x + 1 < v.width; x += 2) {
          uint64_t word;
          std::memcpy(&word, row + size_t(x) * 4, 8);
          h = (h ^ word) * 0x100000001B3ull;
        }
      }
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    fields += std::string(fields.empty() ? "" : "\t") + screen + " " + hex;
  }
  Log("hash", fields);
}

bool Runner::Dump(const std::string& name, const std::string& screen) {
  ScreenView v;
  const bool have = View(screen, v);
  std::string path = m_cfg.dump_dir + "/" + name + ".png";
  if (!have) {
    Log("dump", name + "\t" + screen + "\tunavailable");
    return false;
  }
  bool ok = write_png(path, v.pixels, v.width, v.height, v.pitch, false);
  // Only failed writes are counted; an unavailable screen is just logged.
  if (!ok) ++m_failedDumps;
  Log("dump", name + "\t" + screen + (ok ? "" : "\tfailed"));
  return ok;
}

bool Runner::CreateNative(HWND hwnd, const NativeWindowState& state) {
  m_windows[hwnd] = state;
  return true;
}

void Runner::DestroyNative(HWND hwnd) { m_windows.erase(hwnd); }

void Runner::Update(HWND hwnd, const NativeWindowState& state) { m_windows[hwnd] = state; }

void Runner::PumpEvents(IMessageSink& sink) {
  ++m_pumps;
  // Past the time limit the run ends the way a destroyed window ends the program.
  if (m_limitReached && !m_quitSent) {
    // Set before the window is destroyed, so a pump running inside the destruction does not start
    // it again.
    m_quitSent = true;
    if (HWND w = main_window()) {
      Log("limit", std::to_string(m_cfg.limit_ms));
      (void)sink;
      destroy_window(w);
    }
  }
}

void Runner::Present(HWND, const uint8_t*, const std::vector<RECT>& dirty) {
  ++m_presents;
  m_lastPresent = dirty;
}

bool Runner::HasFocus(HWND) { return true; }

bool Runner::CursorScreen(POINT& pt) {
  pt = m_cursor;
  return true;
}

// Headless screen points are client points of the main window.
std::vector<DisplayMode> Runner::DisplayModes() {
  if (!m_cfg.display_modes.empty()) return m_cfg.display_modes;
  return {DisplayMode{m_cfg.desktop_width, m_cfg.desktop_height, m_cfg.desktop_bpp}};
}

POINT Runner::ScreenToClient(HWND, POINT screen) { return screen; }
POINT Runner::ClientToScreen(HWND, POINT client) { return client; }
void Runner::WarpCursor(POINT screen) { m_cursor = screen; }
void Runner::SetPictureMode(HWND, int mode, const RECT& dest) {
  m_pictureMode = mode;
  // Later mouse events are mapped through this rectangle; a cursor already placed stays where it
  // is.
  m_pictureDest = dest;
  Log("mode", std::to_string(mode));
}

bool Runner::AnyInputDown() {
  for (bool k : m_keys)
    if (k) return true;
  // Looks at the latches without clearing them, so the press is still there for ButtonDown.
  for (int b = 0; b < 3; ++b)
    if (m_buttons[b] || m_pressLatch[b]) return true;
  return false;
}

bool Runner::KeyDown(int dik) { return dik >= 0 && dik < 256 && m_keys[dik]; }
bool Runner::ButtonDown(int button) {
  if (button < 0 || button >= 3) return false;
  const bool down = m_buttons[button] || m_pressLatch[button];
  // Reading uses up the latch: after a down and up in the same millisecond the first read gives
  // true and the next false, while a held button stays true.
  m_pressLatch[button] = false;
  return down;
}

int Runner::MessageBox(HWND, const std::string& text, const std::string& caption, uint32_t type) {
  uint32_t buttons = type & 0xF;
  int answer;
  if (m_answers.empty()) {
    // With no scripted answer the box agrees, so a run never waits here.
    answer = buttons == MB_YESNO ? IDYES : IDOK;
  } else {
    int a = m_answers.front();
    m_answers.pop_front();
    // The answer is fitted to the buttons shown: "no" to an OK/Cancel box becomes cancel. A box of
    // another kind uses up an answer too, but returns OK.
    bool yes = a == IDOK || a == IDYES;
    if (buttons == MB_YESNO) answer = yes ? IDYES : IDNO;
    else if (buttons == MB_OKCANCEL) answer = yes ? IDOK : IDCANCEL;
    else answer = IDOK;
  }
  Log("box", escape_field(caption) + "\t" + escape_field(text) + "\t" + answer_name(answer));
  return answer;
}

bool Runner::Open(const std::string& target) {
  // Nothing is launched; the request is logged and reported as done.
  Log("open", escape_field(target));
  return true;
}

}  // namespace plat::headless
