#include "platform/sdl/sdl_edit_box.h"

#include <algorithm>
#include <string>

#include "platform/cp932.h"

namespace plat::sdl {
namespace {

constexpr uint32_t kCaretBlinkMs = 530;

struct Colour {
  uint8_t r, g, b;
};

// One run of text at x; bold by a second pass one pixel to the right. Returns its width.
int draw_run(SDL_Renderer* r, MenuFont* font, const std::string& sjis, int x, int y, int height, Colour fg,
             const Colour* bg, bool underline) {
  if (sjis.empty()) return 0;
  TextBitmap bm = font && font->Ready() ? font->Render(sjis_to_utf8(sjis), height) : TextBitmap{};
  const int w = bm.width + 1;
  if (bg) {
    SDL_Rect back{x, y, w, height};
    SDL_SetRenderDrawColor(r, bg->r, bg->g, bg->b, 255);
    SDL_RenderFillRect(r, &back);
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  for (int pass = 0; pass < 2; ++pass)
    for (int row = 0; row < bm.height; ++row)
      for (int col = 0; col < bm.width; ++col) {
        const uint8_t v = bm.coverage[size_t(row) * size_t(bm.width) + size_t(col)];
        if (!v) continue;
        SDL_SetRenderDrawColor(r, fg.r, fg.g, fg.b, v);
        SDL_RenderDrawPoint(r, x + col + pass, y + row);
      }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  if (underline) {
    SDL_SetRenderDrawColor(r, fg.r, fg.g, fg.b, 255);
    SDL_RenderDrawLine(r, x, y + height - 2, x + w - 1, y + height - 2);
  }
  return w;
}

}  // namespace

void DrawEditBox(SDL_Renderer* renderer, MenuFont* font, const EditBox& box, int top) {
  const RECT& rc = box.Rect();
  SDL_Rect area{rc.left, rc.top + top, rc.right - rc.left, rc.bottom - rc.top};
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderFillRect(renderer, &area);
  SDL_RenderSetClipRect(renderer, &area);
  const std::string& t = box.Text();
  const size_t a = std::min({box.SelStart(), box.SelEnd(), t.size()});
  const size_t b = std::min(std::max(box.SelStart(), box.SelEnd()), t.size());
  const int height = std::max(1, box.FontHeight());
  const int y = area.y + std::max(0, (area.h - height) / 2);
  const Colour black{0, 0, 0}, white{255, 255, 255}, highlight{0, 120, 215};
  int x = area.x + 2;
  x += draw_run(renderer, font, t.substr(0, a), x, y, height, black, nullptr, false);
  x += draw_run(renderer, font, t.substr(a, b - a), x, y, height, white, &highlight, false);
  // With nothing selected the caret stands where the two runs meet.
  const int caret_x = x;
  // The composition sits at the caret, underlined, in the IME's regular 16-pixel face.
  if (box.Composing()) x += draw_run(renderer, font, box.Composition(), x, area.y + (area.h - 16) / 2, 16, black, nullptr, true);
  draw_run(renderer, font, t.substr(b), x, y, height, black, nullptr, false);
  if (box.HasFocus() && a == b && (SDL_GetTicks() / kCaretBlinkMs) % 2 == 0) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderDrawLine(renderer, caret_x, y, caret_x, y + height - 1);
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace plat::sdl
