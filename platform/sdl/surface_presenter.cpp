// The path without a GPU: the window's own surface (shared memory with the X server, no GL),
// written by us and sent to the display one changed rectangle at a time. Display mode 1 scales
// with our bilinear scaler, only over the part of the frame a changed rectangle reaches.
#include <algorithm>

#include "platform/sdl/linear_scaler.h"
#include "platform/sdl/presenter.h"

namespace plat::sdl {
namespace {

constexpr int kPitch = 1280 * 4;

SDL_Rect clip(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect r;
  if (!SDL_IntersectRect(&a, &b, &r)) return SDL_Rect{0, 0, 0, 0};
  return r;
}

bool direct_format(Uint32 f) { return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888; }

class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* w) : m_window(w) {}
  const char* Name() const override { return "surface"; }

  void Update(const uint8_t* picture, const std::vector<RECT>& rects, const Frame& f) override {
    SDL_Surface* s = Surface(f);
    if (!s) return;
    if (m_fresh) {
      // A new surface (the first, or after a resize) holds nothing yet.
      Redraw(picture, f);
      return;
    }
    std::vector<SDL_Rect> sent;
    uint64_t pixels = 0;
    for (const RECT& r : rects) {
      const SDL_Rect d = DrawPicture(s, picture, r, f);
      if (d.w <= 0 || d.h <= 0) continue;
      DrawOverlays(s, f, d);
      sent.push_back(d);
      pixels += uint64_t(d.w) * uint64_t(d.h);
    }
    if (sent.empty()) return;
    SDL_UpdateWindowSurfaceRects(m_window, sent.data(), int(sent.size()));
    log_present(Name(), sent.size(), pixels);
  }

  void Redraw(const uint8_t* picture, const Frame& f) override {
    SDL_Surface* s = Surface(f);
    if (!s) return;
    m_fresh = false;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    const SDL_Rect all{0, 0, s->w, s->h};
    DrawPicture(s, picture, RECT{0, 0, 1280, 720}, f);
    DrawOverlays(s, f, all);
    SDL_UpdateWindowSurface(m_window);
    log_present(Name(), 1, uint64_t(s->w) * uint64_t(s->h));
  }

  bool ReadPixels(std::vector<uint8_t>& out, int& width, int& height) override {
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return false;
    width = s->w;
    height = s->h;
    out.assign(size_t(width) * size_t(height) * 4, 0);
    return SDL_ConvertPixels(width, height, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_ARGB8888,
                             out.data(), width * 4) == 0;
  }

 private:
  SDL_Surface* Surface(const Frame& f) {
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return nullptr;
    // A surface of another size than the last is a new one (the window was resized): it is
    // drawn whole before anything else.
    if (s != m_surface || s->w != m_w || s->h != m_h) {
      m_surface = s;
      m_w = s->w;
      m_h = s->h;
      m_fresh = true;
    }
    (void)f;
    return s;
  }

  uint8_t* At(SDL_Surface* s, int x, int y) {
    return static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch) + size_t(x) * s->format->BytesPerPixel;
  }

  // Puts the picture rectangle r into the surface; returns the window rectangle it covered.
  SDL_Rect DrawPicture(SDL_Surface* s, const uint8_t* picture, const RECT& r, const Frame& f) {
    const SDL_Rect bounds{0, 0, s->w, s->h};
    const Uint32 fmt = s->format->format;
    if (f.picture.w == 1280 && f.picture.h == 720) {
      const SDL_Rect want{f.picture.x + r.left, f.picture.y + r.top, r.right - r.left, r.bottom - r.top};
      const SDL_Rect d = clip(want, bounds);
      if (d.w <= 0 || d.h <= 0) return d;
      const uint8_t* src = picture + size_t(d.y - f.picture.y) * kPitch + size_t(d.x - f.picture.x) * 4;
      SDL_ConvertPixels(d.w, d.h, SDL_PIXELFORMAT_ARGB8888, src, kPitch, fmt, At(s, d.x, d.y), s->pitch);
      return d;
    }
    if (f.picture.w <= 0 || f.picture.h <= 0) return SDL_Rect{0, 0, 0, 0};
    if (!m_scaler.Configured(1280, 720, f.picture.w, f.picture.h)) m_scaler.Configure(1280, 720, f.picture.w, f.picture.h);
    const RECT reach = m_scaler.Reach(r);
    const SDL_Rect want{f.picture.x + reach.left, f.picture.y + reach.top, reach.right - reach.left,
                        reach.bottom - reach.top};
    const SDL_Rect d = clip(clip(want, bounds), f.picture);
    if (d.w <= 0 || d.h <= 0) return d;
    const RECT part{d.x - f.picture.x, d.y - f.picture.y, d.x - f.picture.x + d.w, d.y - f.picture.y + d.h};
    if (direct_format(fmt)) {
      m_scaler.Scale(picture, kPitch, part, At(s, d.x, d.y), s->pitch);
    } else {
      m_scratch.resize(size_t(d.w) * size_t(d.h) * 4);
      m_scaler.Scale(picture, kPitch, part, m_scratch.data(), d.w * 4);
      SDL_ConvertPixels(d.w, d.h, SDL_PIXELFORMAT_ARGB8888, m_scratch.data(), d.w * 4, fmt, At(s, d.x, d.y), s->pitch);
    }
    return d;
  }

  // The overlays over the part `area` of the window.
  void DrawOverlays(SDL_Surface* s, const Frame& f, const SDL_Rect& area) {
    const SDL_Rect bounds{0, 0, s->w, s->h};
    for (const Overlay* o : f.overlays) {
      if (!o || o->width <= 0 || o->height <= 0) continue;
      const SDL_Rect d = clip(clip(SDL_Rect{o->x, o->y, o->width, o->height}, area), bounds);
      if (d.w <= 0 || d.h <= 0) continue;
      const uint8_t* src = o->pixels.data() + (size_t(d.y - o->y) * size_t(o->width) + size_t(d.x - o->x)) * 4;
      SDL_ConvertPixels(d.w, d.h, SDL_PIXELFORMAT_ARGB8888, src, o->width * 4, s->format->format, At(s, d.x, d.y),
                        s->pitch);
    }
  }

  SDL_Window* m_window;
  SDL_Surface* m_surface = nullptr;
  int m_w = 0, m_h = 0;
  bool m_fresh = true;
  LinearScaler m_scaler;
  std::vector<uint8_t> m_scratch;
};

}  // namespace

std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window) {
  // The window's own framebuffer, never one that SDL would make over a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfacePresenter>(window);
}

}  // namespace plat::sdl
