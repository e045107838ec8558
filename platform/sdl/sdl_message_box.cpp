#include "platform/sdl/sdl_message_box.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/messages.h"
#include "platform/quit_signal.h"
#include "platform/sdl/menu_font.h"
#include "platform/sdl/sdl_video_start.h"
#include "platform/sdl/x11_errors.h"

namespace plat::sdl {
namespace {

constexpr int kPad = 18;
constexpr int kTextPx = 15;
constexpr int kButtonPx = 13;
constexpr int kButtonHeight = 26;
constexpr int kButtonMinWidth = 84;
constexpr int kGap = 10;
constexpr int kMinWidth = 260;
constexpr int kMaxTextWidth = 1000;
constexpr size_t kMaxLines = 30;
constexpr Uint32 kPollMs = 10;

struct Button {
  int id;
  const char* label;
  bool on_return;  // the button Return takes before any other is chosen
  bool on_escape;  // the button Escape and the close button take
};

std::vector<Button> buttons_of(uint32_t type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK", true, false}, {IDCANCEL, "キャンセル", false, true}};
    case MB_YESNO: return {{IDYES, "はい", true, false}, {IDNO, "いいえ", false, true}};
    default: return {{IDOK, "OK", true, true}};
  }
}

int escape_answer(const std::vector<Button>& b) {
  for (const auto& x : b)
    if (x.on_escape) return x.id;
  return b.back().id;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// The lines of the text as they fit max_width: a longer line is broken between characters, and
// past kMaxLines the rest is left out, the last line marked as cut.
std::vector<std::string> wrap_lines(MenuFont& font, const std::vector<std::string>& paragraphs, int max_width) {
  std::map<std::string, int> advance;
  auto width_of = [&](const std::string& ch) {
    auto it = advance.find(ch);
    if (it == advance.end()) it = advance.emplace(ch, font.Render(ch, kTextPx).width).first;
    return it->second;
  };
  std::vector<std::string> out;
  for (const auto& p : paragraphs) {
    std::string line;
    int w = 0;
    for (size_t i = 0; i < p.size();) {
      const unsigned char c = static_cast<unsigned char>(p[i]);
      const size_t n = std::min(p.size() - i, size_t(c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4));
      const std::string ch = p.substr(i, n);
      i += n;
      const int cw = width_of(ch);
      if (w + cw > max_width && !line.empty()) {
        out.push_back(line);
        line.clear();
        w = 0;
      }
      line += ch;
      w += cw;
    }
    out.push_back(line);
  }
  if (out.size() > kMaxLines) {
    out.resize(kMaxLines);
    out.back() += "…";
  }
  return out;
}

// One line of text as a texture of black with the glyphs' coverage as alpha.
struct Label {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
};

Label make_label(SDL_Renderer* r, MenuFont& font, const std::string& utf8, int px) {
  Label l;
  TextBitmap bm = font.Render(utf8, px);
  l.w = bm.width;
  l.h = bm.height;
  if (bm.coverage.empty()) return l;
  std::vector<uint32_t> pixels(bm.coverage.size());
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(bm.coverage[i]) << 24;
  l.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bm.width, bm.height);
  if (!l.texture) return l;
  SDL_UpdateTexture(l.texture, nullptr, pixels.data(), bm.width * 4);
  SDL_SetTextureBlendMode(l.texture, SDL_BLENDMODE_BLEND);
  return l;
}

void fill(SDL_Renderer* r, const SDL_Rect& rc, uint8_t red, uint8_t green, uint8_t blue) {
  SDL_SetRenderDrawColor(r, red, green, blue, 255);
  SDL_RenderFillRect(r, &rc);
}

class Box {
 public:
  Box(MenuFont& font, const std::string& text, const std::string& caption, uint32_t type)
      : m_font(font), m_text(lines_of(text)), m_caption(caption), m_buttons(buttons_of(type)) {
    for (size_t i = 0; i < m_buttons.size(); ++i)
      if (m_buttons[i].on_return) m_focus = int(i);
  }
  ~Box() {
    for (auto& l : m_lines) SDL_DestroyTexture(l.texture);
    for (auto& l : m_labels) SDL_DestroyTexture(l.texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  bool Open(SDL_Window* owner) {
    // Centred on the owner's window; on the desktop's first screen without one.
    SDL_Rect area{0, 0, 0, 0};
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
    if (owner) {
      SDL_GetWindowPosition(owner, &area.x, &area.y);
      SDL_GetWindowSize(owner, &area.w, &area.h);
      // Over a window that stays on top (full screen), or it would open behind it.
      if (SDL_GetWindowFlags(owner) & SDL_WINDOW_ALWAYS_ON_TOP) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    } else if (SDL_GetDisplayBounds(0, &area) != 0) {
      area = SDL_Rect{0, 0, 1920, 1080};
    }
    // The size comes from the text, measured before there is a window to draw in; a long line is
    // broken so that the box and its buttons stay on the screen.
    m_text = wrap_lines(m_font, m_text, std::clamp(area.w * 5 / 8, kMinWidth, kMaxTextWidth));
    int text_w = 0, text_h = 0, button_w = kButtonMinWidth;
    for (const auto& line : m_text) {
      TextBitmap bm = m_font.Render(line, kTextPx);
      text_w = std::max(text_w, bm.width);
      text_h += bm.height;
    }
    for (const auto& b : m_buttons) button_w = std::max(button_w, m_font.Render(b.label, kButtonPx).width + 24);
    m_buttonWidth = button_w;
    const int row_w = int(m_buttons.size()) * button_w + (int(m_buttons.size()) - 1) * kGap;
    m_w = std::max({kMinWidth, text_w + 2 * kPad, row_w + 2 * kPad});
    m_h = kPad + text_h + kPad + kButtonHeight + kPad;
    m_window = SDL_CreateWindow(m_caption.c_str(), area.x + (area.w - m_w) / 2, area.y + (area.h - m_h) / 2, m_w, m_h,
                                flags);
    if (!m_window) return false;
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer) return false;
    for (const auto& line : m_text) m_lines.push_back(make_label(m_renderer, m_font, line, kTextPx));
    for (const auto& b : m_buttons) m_labels.push_back(make_label(m_renderer, m_font, b.label, kButtonPx));
    if (owner) SDL_SetWindowModalFor(m_window, owner);
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    m_id = SDL_GetWindowID(m_window);
    Draw();
    return true;
  }

  // Runs until a button is taken; repaint serves the other windows meanwhile.
  int Run(const std::function<void()>& repaint) {
    SDL_Keycode pressed = SDLK_UNKNOWN;
    int down_on = -1;
    for (;;) {
      // A quit signal ends the program: the question is left with its cautious answer.
      if (quit_signal_received()) return escape_answer(m_buttons);
      // Polled, never waited for: SDL wakes a wait by sending to its newest window, which is this
      // box, and a wake-up from another thread could then reach the box after it is destroyed.
      SDL_Event e;
      if (!SDL_PollEvent(&e)) {
        SDL_Delay(kPollMs);
        continue;
      }
      bool redraw = false;
      switch (e.type) {
        case SDL_WINDOWEVENT:
          if (e.window.windowID == m_id) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return escape_answer(m_buttons);
            redraw = e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN;
          } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
            repaint();
          }
          break;
        // Keys count wherever the focus is, as the box is modal; a key answers on its release,
        // so that the press that opened the box does not answer it.
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          pressed = e.key.keysym.sym;
          switch (pressed) {
            case SDLK_LEFT:
            case SDLK_RIGHT:
            case SDLK_TAB: {
              const int n = int(m_buttons.size()), step = pressed == SDLK_LEFT ? n - 1 : 1;
              m_focus = (m_focus + step) % n;
              redraw = true;
              break;
            }
            default:
              break;
          }
          break;
        case SDL_KEYUP:
          if (e.key.keysym.sym != pressed) break;
          pressed = SDLK_UNKNOWN;
          if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER || e.key.keysym.sym == SDLK_SPACE)
            return m_buttons[size_t(m_focus)].id;
          if (e.key.keysym.sym == SDLK_ESCAPE) return escape_answer(m_buttons);
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.windowID == m_id) {
            int h = ButtonAt(e.motion.x, e.motion.y);
            redraw = h != m_hover;
            m_hover = h;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.windowID == m_id && e.button.button == SDL_BUTTON_LEFT) down_on = ButtonAt(e.button.x, e.button.y);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.windowID == m_id && e.button.button == SDL_BUTTON_LEFT) {
            int at = ButtonAt(e.button.x, e.button.y);
            if (at >= 0 && at == down_on) return m_buttons[size_t(at)].id;
            down_on = -1;
          }
          break;
        default:
          break;
      }
      if (redraw) Draw();
    }
  }

 private:
  SDL_Rect ButtonRect(size_t i) const {
    const int n = int(m_buttons.size());
    const int row_w = n * m_buttonWidth + (n - 1) * kGap;
    return SDL_Rect{(m_w - row_w) / 2 + int(i) * (m_buttonWidth + kGap), m_h - kPad - kButtonHeight, m_buttonWidth,
                    kButtonHeight};
  }
  int ButtonAt(int x, int y) const {
    SDL_Point p{x, y};
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      SDL_Rect r = ButtonRect(i);
      if (SDL_PointInRect(&p, &r)) return int(i);
    }
    return -1;
  }
  void Draw() {
    SDL_SetRenderDrawColor(m_renderer, 240, 240, 240, 255);
    SDL_RenderClear(m_renderer);
    int y = kPad;
    for (const auto& l : m_lines) {
      SDL_Rect dst{kPad, y, l.w, l.h};
      if (l.texture) SDL_RenderCopy(m_renderer, l.texture, nullptr, &dst);
      y += l.h;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      SDL_Rect r = ButtonRect(i);
      const bool focus = int(i) == m_focus;
      if (focus) fill(m_renderer, SDL_Rect{r.x - 2, r.y - 2, r.w + 4, r.h + 4}, 0, 120, 215);
      else fill(m_renderer, r, 173, 173, 173);
      SDL_Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
      if (int(i) == m_hover) fill(m_renderer, inner, 229, 241, 251);
      else fill(m_renderer, inner, 225, 225, 225);
      const Label& l = m_labels[i];
      SDL_Rect dst{r.x + (r.w - l.w) / 2, r.y + (r.h - l.h) / 2, l.w, l.h};
      if (l.texture) SDL_RenderCopy(m_renderer, l.texture, nullptr, &dst);
    }
    SDL_RenderPresent(m_renderer);
  }

  MenuFont& m_font;
  std::vector<std::string> m_text;
  std::string m_caption;
  std::vector<Button> m_buttons;
  std::vector<Label> m_lines, m_labels;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  uint32_t m_id = 0;
  int m_w = 0, m_h = 0, m_buttonWidth = kButtonMinWidth;
  int m_focus = 0, m_hover = -1;
};

// SDL's own box, for a machine where ours cannot be made.
int sdl_box(SDL_Window* owner, const std::string& text, const std::string& caption, uint32_t type) {
  std::vector<Button> b = buttons_of(type);
  std::vector<SDL_MessageBoxButtonData> buttons;
  for (const auto& x : b) {
    Uint32 f = (x.on_return ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
               (x.on_escape ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
    buttons.push_back({f, x.id, x.label});
  }
  const uint32_t icon = type & 0xF0;
  SDL_MessageBoxData d{};
  d.flags = icon == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
            : icon == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                     : SDL_MESSAGEBOX_INFORMATION;
  d.window = owner;
  d.title = caption.c_str();
  d.message = text.c_str();
  d.numbuttons = int(buttons.size());
  d.buttons = buttons.data();
  int hit = -1;
  if (SDL_ShowMessageBox(&d, &hit) != 0) return 0;
  // Closed without a button: the cautious answer.
  return hit < 0 ? escape_answer(b) : hit;
}

}  // namespace

int show_message_box(SDL_Window* owner, MenuFont* font, const std::string& text_utf8,
                     const std::string& caption_utf8, uint32_t type, const std::function<void()>& repaint) {
  // Told on standard error by the caller, as a box nobody can see.
  if (video_is_invisible() || x11_display_lost()) return 0;
  int answer = 0;
  bool ours = false;
  if (font && font->Ready()) {
    Box box(*font, text_utf8, caption_utf8, type);
    if (box.Open(owner)) {
      ours = true;
      answer = box.Run(repaint);
    }
  }
  if (!ours) answer = sdl_box(owner, text_utf8, caption_utf8, type);
  // What the box covered, at once: a box that follows must not find the last one's picture there.
  repaint();
  if (owner) SDL_RaiseWindow(owner);
  return answer;
}

}  // namespace plat::sdl
