// How the picture reaches an SDL window. Two ways, chosen by what the machine has: with a GPU
// an accelerated renderer (one streaming texture, scaled by the GPU in display mode 1); without
// one the window surface, with only its changed rectangles sent to the display and the scaling
// done by our own scaler. Both show the same frame: the picture at its place, black around it,
// and the menu pictures over it.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sdl/menu_painter.h"
#include "platform/types.h"

namespace plat::sdl {

struct Frame {
  int width = 0, height = 0;  // the window's drawable area
  SDL_Rect picture{};         // where the 1280x720 picture goes, scaled when its size differs
  // Drawn over the picture in this order (the menu strip, an open drop-down).
  std::vector<const Overlay*> overlays;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual const char* Name() const = 0;
  // The picture changed in these rectangles (picture coordinates): show the frame again.
  virtual void Update(const uint8_t* picture, const std::vector<RECT>& rects, const Frame& f) = 0;
  // Everything again: the window was exposed or resized, the mode or the menu changed.
  virtual void Redraw(const uint8_t* picture, const Frame& f) = 0;
  // What the window shows now, B,G,R,A rows.
  virtual bool ReadPixels(std::vector<uint8_t>& out, int& width, int& height) = 0;
};

enum class PresentPath { Renderer, Surface };

// nullptr when the window cannot be presented this way.
std::unique_ptr<Presenter> make_renderer_presenter(SDL_Window* window);
std::unique_ptr<Presenter> make_surface_presenter(SDL_Window* window);

// One line per present in the file QOR_PRESENT_LOG names (ms, path, rectangles, pixels sent), so
// that a bench can count presents; nothing when it is not set.
void log_present(const char* path, size_t rects, uint64_t pixels);

}  // namespace plat::sdl
