// The sprite steps: the normal sprites redrawn with the effect's sprite placed by the effect.
#include "scene/effect_steps.h"

#include <algorithm>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "scene/action_queue.h"
#include "scene/compose.h"
#include "scene/sprite.h"
#include "scene/sprite_commands.h"
#include "scene/sprite_draw.h"

namespace {

struct Place {
  int32_t x, y, alpha;
};

int16_t to_int16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

int32_t along(int32_t from, int32_t to, int64_t n, int64_t d) {
  if (d == 0) return to;
  return static_cast<int32_t>(std::clamp<int64_t>(from + (int64_t(to) - from) * n / d, INT32_MIN, INT32_MAX));
}

// Draws every normal sprite onto `target` in index order; place(i, sprite, out) lists where
// (none: not drawn, two: drawn twice), by default where the sprite stands.
template <class PlaceFn>
void draw_normal_sprites(VirtualScreen* target, PlaceFn&& place) {
  if (!target) return;
  // Without a background the picture starts from the fill colour, as a composition does, so a
  // moving sprite leaves no trail.
  CSprite* bg = SpriteAt(0);
  if (!bg || !bg->Shown()) {
    VsFill(target, RgbToColorref(g_crFill));
    if (target == g_pVsCompose && g_pVsScene) VsFill(g_pVsScene, RgbToColorref(g_crFill));
  }
  std::vector<Place> at;
  for (size_t i = 0; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    if (!s->Shown() || s->m_cSystem != 0) continue;
    at.assign(1, Place{s->m_sX, s->m_sY, 255});
    place(int32_t(i), s, at);
    for (const Place& p : at) DrawSprite(s, p.x, p.y, target, s->m_cCell, s->m_cCellsM1, p.alpha, 1, 1);
  }
}

void weather_on_display() {
  if (g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsDisplay, 1);
}

// The side entry of the slide that sprite i owns: the first whose sprite is i. The head holds
// the batch's duration and start in those words, never a sprite.
const CSceneAction* slide_of(int32_t i) {
  for (int k = 1; k < kSceneActions; ++k) {
    const CSceneAction& a = g_aSceneAction[k];
    if (a.m_anParam[0] != i) continue;
    return a.m_nType >= 68 && a.m_nType <= 70 ? &a : nullptr;
  }
  return nullptr;
}

}  // namespace

void DrawSpritesMoveStep(int32_t sprite, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t alpha, int64_t n,
                         int64_t d) {
  draw_normal_sprites(g_pVsDisplay, [&](int32_t i, CSprite*, std::vector<Place>& at) {
    if (i != sprite) return;
    at[0] = {along(x0, int32_t(int64_t(x0) + dx), n, d), along(y0, int32_t(int64_t(y0) + dy), n, d), alpha};
  });
  weather_on_display();
}

void DrawSpritesShakeStep(int32_t sprite, int32_t x, int32_t y, int32_t d, int32_t alpha) {
  draw_normal_sprites(g_pVsDisplay, [&](int32_t i, CSprite*, std::vector<Place>& at) {
    if (i != sprite) return;
    at = {{int32_t(int64_t(x) + d), y, alpha}, {int32_t(int64_t(x) - d), y, alpha}};
  });
  weather_on_display();
}

void DrawSpritesSlideStep(int64_t n, int64_t d, int32_t alpha) {
  draw_normal_sprites(g_pVsDisplay, [&](int32_t i, CSprite*, std::vector<Place>& at) {
    const CSceneAction* a = slide_of(i);
    if (!a) return;
    const int32_t* p = a->m_anParam;
    at[0] = {along(p[1], p[3], n, d), along(p[2], p[4], n, d), alpha};
  });
  weather_on_display();
}

void DrawSpritesOffsetStep(int32_t sprite, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  if (CSprite* s = SpriteAt(sprite)) {
    s->m_sX = to_int16(int64_t(x) + dx);
    s->m_sY = to_int16(int64_t(y) + dy);
  }
  draw_normal_sprites(g_pVsCompose, [](int32_t, CSprite*, std::vector<Place>&) {});
}

void FinishSpriteSlides() {
  for (size_t i = 0; i < g_ppSprite.size(); ++i) {
    const CSceneAction* a = slide_of(int32_t(i));
    if (g_ppSprite[i]->m_cSystem != 0 || !a) continue;
    if (a->m_nType == 70) {
      HideSprites(int32_t(i));
    } else {
      g_ppSprite[i]->m_sX = to_int16(a->m_anParam[3]);
      g_ppSprite[i]->m_sY = to_int16(a->m_anParam[4]);
    }
  }
  draw_normal_sprites(g_pVsCompose, [](int32_t, CSprite*, std::vector<Place>&) {});
}

void DrawSpriteRotateStep(int32_t sprite, int32_t cx, int32_t cy, int32_t direction, int32_t step) {
  draw_normal_sprites(g_pVsDisplay, [&](int32_t i, CSprite* s, std::vector<Place>& at) {
    if (i != sprite) return;
    // Turned in its place among the others; only the still kinds turn.
    at.clear();
    if (s->m_cKind != 24 && s->m_cKind != 32) return;
    const int32_t cells = std::max(int32_t(s->m_cCellsM1) + 1, 1);
    const int32_t w = s->m_sWidth, h = s->m_sHeight / cells;
    const int64_t first = int64_t(std::clamp(int32_t(s->m_cCell), 0, cells - 1)) * h;
    if (w <= 0 || h <= 0 || uint64_t(first + h) * uint64_t(w) * 4 > s->m_Pixels.size()) return;
    CBuffer src, dst;
    CBuffer::InitView(&src, w, 32, h, s->m_Pixels.data() + size_t(first) * size_t(w) * 4);
    VsView(g_pVsDisplay, &dst);
    const double degrees = std::clamp(step, 1, 255) * 180.0 / 255.0;
    BufRotateBlit(&dst, s->m_sX, s->m_sY, &src, w, h, int32_t(int64_t(cx) - s->m_sX), int32_t(int64_t(cy) - s->m_sY),
                  direction == 0 ? -degrees : degrees, s->m_cKind == 32 ? 1 : 0);
  });
  weather_on_display();
}
