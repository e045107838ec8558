// The accelerated path: the picture in one streaming texture that only changed rectangles are
// uploaded into, the menu pictures in textures of their own, drawn again only when they change.
#include <map>

#include "platform/sdl/presenter.h"

namespace plat::sdl {
namespace {

constexpr int kPitch = 1280 * 4;

class RendererPresenter : public Presenter {
 public:
  RendererPresenter(SDL_Renderer* r, SDL_Texture* t) : m_renderer(r), m_picture(t) {}
  ~RendererPresenter() override {
    for (auto& [o, t] : m_overlays)
      if (t.texture) SDL_DestroyTexture(t.texture);
    SDL_DestroyTexture(m_picture);
    SDL_DestroyRenderer(m_renderer);
  }
  const char* Name() const override { return "renderer"; }

  void Update(const uint8_t* picture, const std::vector<RECT>& rects, const Frame& f) override {
    uint64_t pixels = 0;
    for (const RECT& r : rects) {
      const SDL_Rect s{r.left, r.top, r.right - r.left, r.bottom - r.top};
      if (s.w <= 0 || s.h <= 0) continue;
      SDL_UpdateTexture(m_picture, &s, picture + (size_t(s.y) * 1280 + size_t(s.x)) * 4, kPitch);
      pixels += uint64_t(s.w) * uint64_t(s.h);
    }
    Render(f);
    SDL_RenderPresent(m_renderer);
    log_present(Name(), rects.size(), pixels);
  }

  void Redraw(const uint8_t* picture, const Frame& f) override {
    // A full upload: the renderer may have lost its textures (a device reset, a resize).
    SDL_UpdateTexture(m_picture, nullptr, picture, kPitch);
    for (auto& [o, t] : m_overlays) t.version = 0;
    Render(f);
    SDL_RenderPresent(m_renderer);
    log_present(Name(), 1, uint64_t(1280) * 720);
  }

  bool ReadPixels(std::vector<uint8_t>& out, int& width, int& height) override {
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) return false;
    // What the last frame held, drawn again: the back buffer is undefined after a present.
    Render(m_last);
    out.assign(size_t(width) * size_t(height) * 4, 0);
    const bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), width * 4) == 0;
    SDL_RenderPresent(m_renderer);
    return ok;
  }

 private:
  struct OverlayTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t version = 0;
  };

  void Render(const Frame& f) {
    m_last = f;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_picture, nullptr, &f.picture);
    for (const Overlay* o : f.overlays) {
      if (!o || o->width <= 0 || o->height <= 0) continue;
      OverlayTexture& t = m_overlays[o];
      if (t.texture && (t.width != o->width || t.height != o->height)) {
        SDL_DestroyTexture(t.texture);
        t = OverlayTexture{};
      }
      if (!t.texture) {
        t.texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, o->width,
                                      o->height);
        if (!t.texture) continue;
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_NONE);
        t.width = o->width;
        t.height = o->height;
      }
      if (t.version != o->version) {
        SDL_UpdateTexture(t.texture, nullptr, o->pixels.data(), o->width * 4);
        t.version = o->version;
      }
      const SDL_Rect dst{o->x, o->y, o->width, o->height};
      SDL_RenderCopy(m_renderer, t.texture, nullptr, &dst);
    }
  }

  SDL_Renderer* m_renderer;
  SDL_Texture* m_picture;
  std::map<const Overlay*, OverlayTexture> m_overlays;
  Frame m_last;
};

}  // namespace

std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
  if (!r) return nullptr;
  // ARGB8888 words are B,G,R,A bytes in memory: the engine's own pixel order.
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 1280, 720);
  if (!t) {
    SDL_DestroyRenderer(r);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  return std::make_unique<RendererPresenter>(r, t);
}

}  // namespace plat::sdl
