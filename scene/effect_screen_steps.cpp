// The screen steps: the picture (or one sprite in it) shifted, quaked, zoomed or wiped.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "scene/effect_geometry.h"
#include "scene/effect_steps.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"

namespace {

// Every shown sprite (normal and system) on black in the composition screen, each moved by
// offset(index, sprite, n-th shown), then the composition onto the display.
template <class OffsetFn>
void shown_sprites_on_black(OffsetFn&& offset) {
  if (!g_pVsCompose || !g_pVsScene) return;
  VsFill(g_pVsCompose, 0);
  // The scene screen is blacked as well, so a step that reads its picture, such as the
  // whole-picture zoom, finds it gone until it is drawn again.
  VsFill(g_pVsScene, 0);
  int32_t nth = 0;
  for (size_t i = 0; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    // A system sprite the player's hiding of the windows marked stays off.
    if (!s->Shown() || s->m_cSystem < 0) continue;
    // The count rises only past the skips above, so hidden sprites use up no turn: if sprites 0, 3
    // and 5 are shown they get 0, 1 and 2.
    const EffectOffset d = offset(int32_t(i), s, nth++);
    DrawSprite(s, int32_t(int64_t(s->m_sX) + d.dx), int32_t(int64_t(s->m_sY) + d.dy), g_pVsCompose, s->m_cCell,
               s->m_cCellsM1, 255, 1, 1);
  }
  VsCopyScreen(g_pVsCompose, g_pVsDisplay);
}

// A null screen gives an empty view, so callers test m_pcPix before they draw.
CBuffer view_of(const VirtualScreen* vs) {
  CBuffer v;
  if (vs) VsView(vs, &v);
  return v;
}

// The still sprite's current cell as 32-bit pixels with alpha (8-bit kinds looked up in their
// palette); false for the frame sets, which have no one picture to stretch.
bool still_picture(const CSprite* s, CBuffer* out, bool* with_alpha) {
  // Backs the view handed out for the 8-bit kinds, so that view holds only until the next 8-bit
  // call on the same thread. The 24 and 32 views point into the sprite's own pixels instead.
  static thread_local std::vector<uint8_t> t_pixels;
  const int32_t cells = std::max(int32_t(s->m_cCellsM1) + 1, 1);
  // The cells are stacked in one picture: a height of 300 with m_cCellsM1 at 2 is three cells of
  // 100 rows, and cell 1 starts at row 100.
  const int32_t w = s->m_sWidth, h = s->m_sHeight / cells;
  if (w <= 0 || h <= 0) return false;
  const size_t first = size_t(std::clamp(int32_t(s->m_cCell), 0, cells - 1)) * size_t(h);
  const size_t n = size_t(w) * size_t(h);
  switch (s->m_cKind) {
    case 24:
    case 32:
      // Kind 24 also takes four bytes a pixel; it differs from 32 only in that its fourth byte is
      // not used as alpha.
      if ((first + size_t(h)) * size_t(w) * 4 > s->m_Pixels.size()) return false;
      CBuffer::InitView(out, w, 32, h, const_cast<uint8_t*>(s->m_Pixels.data()) + first * size_t(w) * 4);
      *with_alpha = s->m_cKind == 32;
      return true;
    case 8:
    case -8: {
      if ((first + size_t(h)) * size_t(w) > s->m_Pixels.size() || s->m_Palette.size() < 1024) return false;
      if (s->m_cKind == -8 && s->m_Alpha.size() < s->m_Pixels.size()) return false;
      t_pixels.resize(n * 4);
      const size_t base = first * size_t(w);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t idx = s->m_Pixels[base + i];
        const uint8_t* c = &s->m_Palette[size_t(idx) * 4];
        uint8_t* d = &t_pixels[i * 4];
        d[0] = c[0], d[1] = c[1], d[2] = c[2];
        // Kind 8 has no alpha plane of its own to go by: index 0 is clear and the other indexes
        // are solid.
        d[3] = s->m_cKind == -8 ? s->m_Alpha[base + i] : (idx ? 255 : 0);
      }
      CBuffer::InitView(out, w, 32, h, t_pixels.data());
      *with_alpha = true;
      return true;
    }
    default: return false;
  }
}

void zoom_screen(char code, int32_t step) {
  CBuffer display = view_of(g_pVsDisplay), scene = view_of(g_pVsScene);
  if (!display.m_pcPix || !scene.m_pcPix) return;
  const ZoomScreenGeometry g = ZoomScreenAt(code, step);
  // The band goes down before the picture, which may then cover part of it.
  if (g.band) BufFillRect(&display, g.band_rect.x, g.band_rect.y, g.band_rect.w, g.band_rect.h, 0);
  BufStretchBlit(&display, g.dst.x, g.dst.y, g.dst.w, g.dst.h, &scene, g.src.x, g.src.y, g.src.w, g.src.h, 0);
}

void zoom_sprite(int32_t sprite, char code, int32_t step) {
  CBuffer display = view_of(g_pVsDisplay);
  if (!display.m_pcPix) return;
  for (size_t i = 0; i < g_ppSprite.size(); ++i) {
    CSprite* s = g_ppSprite[i].get();
    if (!s->Shown() || s->m_cSystem != 0) continue;
    CBuffer pic;
    bool with_alpha = false;
    // The others, and a target that cannot be stretched, are drawn where they stand. One loop
    // serves both so that index order still decides which sprite lies on top.
    if (int32_t(i) != sprite || !still_picture(s, &pic, &with_alpha)) {
      DrawSprite(s, s->m_sX, s->m_sY, g_pVsDisplay, s->m_cCell, s->m_cCellsM1, 255, 1, 1);
      continue;
    }
    // Only the part on the screen is zoomed, and the source start moves with the clipping. A
    // picture 400 wide at x -100 gives left 0 and right 300, so it is read from column 100 for 300
    // columns.
    const int32_t left = std::max<int32_t>(s->m_sX, 0), top = std::max<int32_t>(s->m_sY, 0);
    const int32_t right = std::min<int32_t>(s->m_sX + pic.Width(), kVsWidth);
    const int32_t bottom = std::min<int32_t>(s->m_sY + pic.Height(), kVsHeight);
    if (right <= left || bottom <= top) continue;
    const EffectRect vis{left, top, right - left, bottom - top};
    const EffectRect d = ZoomSpriteAt(code, step, vis);
    BufStretchBlit(&display, d.x, d.y, d.w, d.h, &pic, left - s->m_sX, top - s->m_sY, vis.w, vis.h,
                   with_alpha ? 1 : 0);
  }
}

}  // namespace

void ShiftScreen(int32_t sprite, int32_t dx, int32_t dy) {
  shown_sprites_on_black([&](int32_t i, CSprite*, int32_t) {
    return sprite == -1 || i == sprite ? EffectOffset{dx, dy} : EffectOffset{};
  });
}

void ResetScreenShift() { ShiftScreen(-1, 0, 0); }

void QuakeScreenStep(int32_t sprite, int32_t x_amp, int32_t y_amp, int32_t count, int32_t mode, int32_t step) {
  const EffectOffset d = QuakeOffset(x_amp, y_amp, count, step);
  shown_sprites_on_black([&](int32_t i, CSprite* s, int32_t nth) {
    if (sprite != -1) return i == sprite ? d : EffectOffset{};
    // In a whole-picture quake the system sprites hold still, yet each has used up a number in
    // nth, which shifts the turns of the sprites after it. A sprite named by index moves whatever
    // its system flag.
    if (s->m_cSystem != 0) return EffectOffset{};
    return mode == 1 ? QuakeTurn(d, nth) : d;
  });
}

void ZoomQuakeStep(int32_t sprite, int32_t x_amp, int32_t y_amp, int32_t count, int32_t step) {
  const EffectOffset d = ClampZoomQuake(QuakeOffset(x_amp, y_amp, count, step));
  if (sprite != -1) {
    // A single sprite is moved, not stretched, though by the clamped offset.
    shown_sprites_on_black([&](int32_t i, CSprite*, int32_t) { return i == sprite ? d : EffectOffset{}; });
    return;
  }
  // Composes the picture unmoved; the copy this puts on the display is then covered by the stretch
  // below.
  shown_sprites_on_black([](int32_t, CSprite*, int32_t) { return EffectOffset{}; });
  CBuffer display = view_of(g_pVsDisplay), compose = view_of(g_pVsCompose);
  if (!display.m_pcPix || !compose.m_pcPix) return;
  const int32_t ax = std::abs(d.dx), ay = std::abs(d.dy);
  // The crop loses twice the offset on one side. On a 1280 x 720 screen, an offset of (10, -5)
  // reads 1260 x 710 pixels from (20, 0) and stretches them over the full screen. Without the
  // clamp the width or height could reach zero or less.
  BufStretchBlit(&display, 0, 0, kVsWidth, kVsHeight, &compose, d.dx >= 0 ? 2 * ax : 0, d.dy >= 0 ? 2 * ay : 0,
                 kVsWidth - 2 * ax, kVsHeight - 2 * ay, 0);
}

void ZoomStep(int32_t sprite, char code, int32_t step) {
  if (sprite == -1) zoom_screen(code, step);
  else zoom_sprite(sprite, code, step);
}

// Both views must be 32-bit, since rows are copied at four bytes a pixel. Only the area common to
// the two is written.
void SlantWipeStep(CBuffer* display, const CBuffer* scene, int32_t step) {
  if (!display || !scene || !display->m_pcPix || !scene->m_pcPix) return;
  const int32_t rows = std::min(display->Height(), scene->Height());
  const int32_t width = std::min(display->Width(), scene->Width());
  if (step <= 0 || step >= kZoomSteps) {
    // Step 0 and step 16, and anything beyond them, show the scene whole; the slant exists only in
    // between.
    for (int32_t r = 0; r < rows; ++r) std::memcpy(display->At(0, r), scene->At(0, r), size_t(width) * 4);
    return;
  }
  // The shift grows until step 7 and then holds: with 720 rows it is 135 at step 3 and 315 from
  // step 7 to 15.
  const int32_t k = std::min(step, 7) * (rows / 16);
  for (int32_t r = 0; r < rows; ++r) {
    // The slanted edge: the right part is the picture as it stands.
    const int32_t edge = std::clamp(1200 - r, 0, width);
    std::memcpy(display->At(edge, r), scene->At(edge, r), size_t(width - edge) * 4);
    // Left of the edge, the top k rows are black; the rows below show the scene moved k pixels to
    // the left.
    if (r < k) {
      std::memset(display->At(0, r), 0, size_t(edge) * 4);
      continue;
    }
    // Stops the read at the scene's right side. At 1280 wide with k 315, row 400 has its edge at
    // 800 and copies all 800 pixels. At 640 wide the edge is 640 but only 325 pixels are left to
    // read, and the rest is blackened.
    const int32_t n = std::clamp(width - k, 0, edge);
    std::memcpy(display->At(0, r), scene->At(k, r), size_t(n) * 4);
    if (n < edge) std::memset(display->At(n, r), 0, size_t(edge - n) * 4);
  }
}
