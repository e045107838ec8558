/*
 * Draws one sprite record on a virtual screen and moves its animation on by one step. DrawSprite
 * settles screen, opacity and cell, then hands over to the routine for the image kind, which
 * writes only rows inside the current bands. Planning reads the same frame choice as drawing but
 * steps nothing, so a plan matches the next draw as long as no draw comes between and a
 * SpriteTimeScope holds the clock still. Drawing the last shown normal sprite on the composition
 * screen also completes that screen, so it has to come after the other normal sprites.
 */
#include "scene/sprite_draw.h"

#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/blit.h"
#include "gfx/buffer.h"
#include "gfx/mul255.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/draw_bands.h"
#include "scene/raster.h"
#include "scene/sprite.h"
#include "sound/chara_check.h"

PixLayerFn g_pfnDrawPixLayer = nullptr;
ButtonBackdropFn g_pfnButtonBackdrop = nullptr;

namespace {

// Shared by all groups of all sprites, so the order of draws decides who gets which value.
uint32_t s_nRandState = 1;
bool s_bRandSeeded = false;
// The time the lip-sync is read at, frozen while a recomposition draws what it planned.
bool s_bTimeFrozen = false;
uint32_t s_dwFrozenTime = 0;

uint32_t draw_time() { return s_bTimeFrozen ? s_dwFrozenTime : plat::time_ms(); }

int32_t sprite_random() {
  if (!s_bRandSeeded) {
    s_nRandState = plat::time_ms();
    s_bRandSeeded = true;
  }
  // Unsigned arithmetic wraps by design. State 1 becomes 2745024, whose bits from 16 up give 41;
  // the mask keeps results within 0 to 32767.
  s_nRandState = s_nRandState * 214013u + 2531011u;
  return int32_t((s_nRandState >> 16) & 0x7FFF);
}

// The present screen is the drawing target for the length of one draw.
struct PresentScope {
  VirtualScreen* saved;
  // Restored by the destructor, so the former screen comes back however the block is left.
  explicit PresentScope(VirtualScreen* target) : saved(g_pVsPresent) { g_pVsPresent = target; }
  ~PresentScope() { g_pVsPresent = saved; }
};

void screen_view(VirtualScreen* vs, CBuffer* v) { VsView(vs, v); }

// A 32-bit view over rows of a tightly packed block; false when the block is too small.
bool block_view(const uint8_t* base, size_t size, int32_t w, int64_t first_row, int64_t rows, CBuffer* v) {
  if (w <= 0 || rows <= 0 || first_row < 0) return false;
  const uint64_t row = uint64_t(w) * 4;
  // Computed in 64 bits, so large sizes cannot wrap and pass. A view 100 wide from row 20 over 10
  // rows needs 30 * 400 = 12000 bytes.
  if ((uint64_t(first_row) + uint64_t(rows)) * row > size) return false;
  // The const is cast away because a view holds a writable pointer; views made here serve as blend
  // sources only.
  CBuffer::InitView(v, w, 32, int32_t(rows), const_cast<uint8_t*>(base) + size_t(first_row) * size_t(row));
  return true;
}

// The blend-mode table of kinds 2, 3 and 32, from row sy of the source, within the bands.
void blend_by_mode(CBuffer* dst, int32_t x, int32_t y, int32_t w, int32_t h, const CBuffer* src, int mode,
                   int32_t alpha, int32_t sy = 0) {
  ForEachBand(y, h, [&](int32_t by, int32_t bh, int32_t skip) {
    // A band may begin partway down the image, so the source row moves down by the same skip;
    // otherwise each band would start again at the image's top.
    const int32_t ry = sy + skip;
    switch (mode) {
      case 1: BufAddBlit(dst, x, by, w, bh, src, 0, ry); break;
      case 2: SilhouetteBlit(0, dst, x, by, w, bh, src, 0, ry); break;
      case 3: SilhouetteBlit(0xFFFFFF, dst, x, by, w, bh, src, 0, ry); break;
      case 4: BufSubBlit(dst, x, by, w, bh, src, 0, ry); break;
      // Mode 5 has a fixed strength. Only the default case uses the caller's alpha; modes 1 to 4
      // leave it out.
      case 5: BlendFadeRect32(dst, x, by, w, bh, src, 0, ry, 127); break;
      default: BlendFadeRect32(dst, x, by, w, bh, src, 0, ry, alpha); break;
    }
  });
}

// Frame N of a kind-1 or kind-3 set by its current sequence and step; -1 when past the frames.
int32_t current_frame(const CSprite* spr) {
  // A sequence the set does not have plays sequence 0.
  const int32_t seq = spr->m_wCurSeq < std::max<int32_t>(spr->m_wGroups, 1) ? spr->m_wCurSeq : 0;
  // A set without a sequence table shows frame 0.
  const int32_t n = spr->m_Seq.empty() ? 0 : GetSequenceItem(spr, seq, spr->m_wCurStep);
  // -1 tells the draw routines to put nothing on the screen, while the step still moves on.
  return n < spr->m_wFrames ? n : -1;
}

void step_frames(CSprite* spr) {
  const int32_t seq = spr->m_wCurSeq < std::max<int32_t>(spr->m_wGroups, 1) ? spr->m_wCurSeq : 0;
  const int32_t len = GetSequenceLength(spr, seq);
  int32_t s = spr->m_wCurStep + 1;
  // Length 3 runs 0, 1, 2, 0. An absent or empty sequence has length 0, so the step stays at 0.
  if (s > len - 1) s = 0;
  spr->m_wCurStep = uint16_t(s);
}

int last_shown_normal() {
  // The decrement sits in the test, so the unsigned index runs down to 0 without wrapping. The
  // answer is the highest table index, not the sprite drawn most recently.
  for (size_t i = g_ppSprite.size(); i-- > 0;)
    if (g_ppSprite[i] && g_ppSprite[i]->Shown() && g_ppSprite[i]->m_cSystem == 0) return int(i);
  return -1;
}

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

uint8_t mul255(int a, int b) {
  // The table is used once it exists; until then the division gives the product rounded down.
  return g_ppbyMul255 ? g_ppbyMul255[a][b] : uint8_t(a * b / 255);
}

// The frame each group of a kind-2 set shows on its next draw (group 0 first), read at `now`.
std::vector<int32_t> kind2_frames(const CSprite* spr, uint32_t now) {
  std::vector<int32_t> frames;
  if (!spr->m_GroupRecs.empty()) {
    const CGroupRec& g0 = spr->m_GroupRecs[0];
    // Group 0 has no rest image of its own; when stopped it shows frame 0.
    frames.push_back(g0.m_bRunning ? GetSequenceItem(spr, 0, g0.m_sStep) : 0);
  }
  bool lip_rested = false;
  // Stops at the smaller of the two counts, so the list can be shorter than m_GroupRecs.
  // DrawAbmKind2 loops with the same limits and can index the list by group.
  for (size_t g = 1; g < spr->m_GroupRecs.size() && g < spr->m_wGroups; ++g) {
    const CGroupRec& r = spr->m_GroupRecs[g];
    bool animate;
    if (GetSequenceKind(spr, int32_t(g)) == 2 && r.m_bRunning) {
      // The voice's timing says when the mouth rests; without a holder it stays closed.
      const CCharaCheck* voice = CharaCheck();
      animate = !lip_rested && voice && !voice->Rests(now - voice->m_dwStart);
      // One resting mouth group rests all later ones in this pass, without asking the voice again.
      if (!animate) lip_rested = true;
    } else {
      animate = r.m_bRunning != 0;
    }
    // 0 means the rest image for groups from 1 on, whether the group is stopped or its sequence
    // names item 0.
    frames.push_back(animate ? GetSequenceItem(spr, int32_t(g), r.m_sStep) : 0);
  }
  return frames;
}

}  // namespace

// The former state is kept rather than assumed unfrozen, so scopes can nest; they must end in
// reverse order, as locals do.
SpriteTimeScope::SpriteTimeScope(uint32_t now) : m_bSaved(s_bTimeFrozen), m_dwSaved(s_dwFrozenTime) {
  s_bTimeFrozen = true;
  s_dwFrozenTime = now;
}

SpriteTimeScope::~SpriteTimeScope() {
  s_bTimeFrozen = m_bSaved;
  s_dwFrozenTime = m_dwSaved;
}

std::vector<int32_t> PlanSpriteFrames(const CSprite* spr) {
  if (!spr) return {};
  if (spr->m_cKind == 1 || spr->m_cKind == 3) return {current_frame(spr)};
  // Reads the frozen time inside a SpriteTimeScope and the running clock outside one.
  if (spr->m_cKind == 2) return kind2_frames(spr, draw_time());
  return {};
}

bool BackgroundOverwrites(const CSprite* bg) {
  if (!bg || g_ppSprite.empty() || g_ppSprite[0].get() != bg || !bg->Shown()) return false;
  if (bg->m_cKind != 1 && bg->m_cKind != 24) return false;
  const int32_t cells = std::max(int32_t(bg->m_cCellsM1) + 1, 1);
  const int64_t w = bg->m_sWidth, cell_h = bg->m_sHeight / cells;
  const int64_t x = bg->m_sX, y = bg->m_sY;
  // Edges may lie outside the screen but not within it: at x = -10 the image must be at least 1290
  // wide. DrawSprite makes the same test before it clears, and the two must stay alike.
  const bool covers = !(x > 0 || y > 0 || x + w < kVsWidth || y + cell_h < kVsHeight);
  // Cleared first (as DrawSprite does at opacity 255): nothing of the old picture stays.
  if (!covers || bg->m_cBlend == 1) return true;
  if (w <= 0 || cell_h <= 0) return false;
  const uint64_t row = uint64_t(w) * 4;
  if (bg->m_cKind == 24) {
    const int64_t first = int64_t(std::clamp<int32_t>(bg->m_cCell, 0, cells - 1)) * cell_h;
    // With too short a block the draw puts nothing down and the old picture stays, so the answer
    // is false.
    return (uint64_t(first) + uint64_t(cell_h)) * row <= bg->m_Pixels.size();
  }
  // Kind 1 blends its frame over frame 0, not over the screen, unless a blend mode reads the
  // screen; a frame past the set draws nothing.
  if (bg->m_cBlend == 2 || bg->m_cBlend == 3 || bg->m_cBlend == 4) return false;
  const int32_t n = current_frame(bg);
  // A frame of kind 1 is the full m_sHeight, not a cell. Frame 2 needs three whole frames in the
  // block, hence the + 1.
  return n >= 0 && (uint64_t(n) + 1) * uint64_t(bg->m_sHeight) * row <= bg->m_Pixels.size();
}

void ChangedSpriteRows(const CSprite* spr, int32_t y, const std::vector<int32_t>& was,
                       const std::vector<int32_t>& now, std::vector<RowBand>* rows) {
  if (!spr || was == now) return;
  auto add = [&](int64_t top, int64_t h) {
    // The bottom is exclusive and both ends are cut to the screen: top -20 with height 50 gives
    // rows 0 to 30, row 30 not included.
    const int64_t t = std::max<int64_t>(top, 0), b = std::min<int64_t>(top + std::max<int64_t>(h, 0), kVsHeight);
    // Bands are appended, so what rows already held stays, and bands of different groups may
    // overlap.
    if (b > t) rows->push_back(RowBand{int32_t(t), int32_t(b)});
  };
  // When the plans cannot be compared group by group, as for kinds 1 and 3 or after a change in
  // group count, the whole height counts as changed.
  if (spr->m_cKind != 2 || was.size() != now.size() || now.size() != spr->m_GroupRecs.size() ||
      spr->m_GroupRecs.empty()) {
    add(y, spr->m_sHeight);
    return;
  }
  // Group 0 at the set's corner, each other group at its offset; each changes only its block.
  for (size_t g = 0; g < now.size(); ++g) {
    if (was[g] == now[g]) continue;
    const CGroupRec& r = spr->m_GroupRecs[g];
    // Offset and clamped just as DrawAbmKind2 does it, so the rows reported are the rows drawn.
    add(g == 0 ? int64_t(y) : int64_t(clamp32(int64_t(y) + r.m_nY)), r.m_nH);
  }
}

void SeedSpriteRandom(uint32_t seed) {
  s_nRandState = seed;
  // Marks the generator as seeded, or its first use would replace this seed with the clock.
  s_bRandSeeded = true;
}

void SilhouetteBlit(uint32_t colour, CBuffer* dst, int32_t x, int32_t y, int32_t w, int32_t h, const CBuffer* src,
                    int32_t sx, int32_t sy) {
  SilhouetteRect(dst, x, y, w, h, src, sx, sy, colour);
}

void SilhouetteRect(CBuffer* dst, int32_t x, int32_t y, int32_t w, int32_t h, const CBuffer* src, int32_t sx,
                    int32_t sy, uint32_t colour) {
  BlitRect r{x, y, w, h, sx, sy, 0, 0};
  if (!ClipBlit(dst, src, nullptr, r)) return;
  // Any colour other than 0 counts as white; its separate channels are not used.
  const int c = colour ? 255 : 0;
  for (int32_t j = 0; j < r.h; ++j) {
    uint8_t* d = dst->At(r.dx, r.dy + j);
    const uint8_t* s = src->At(r.sx, r.sy + j);
    for (int32_t i = 0; i < r.w; ++i, d += 4, s += 4) {
      const int a = s[3];
      // With d 100, c 255 and a 128 the step is 155 * 128 >> 8 = 77, giving 177. The shift divides
      // by 256, so full alpha toward white ends at 254, while toward black it reaches 0. The
      // fourth byte is left alone.
      for (int k = 0; k < 3; ++k) d[k] = uint8_t(d[k] + (((c - d[k]) * a) >> 8));
    }
  }
}

void SubBlendAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src, int32_t sx,
                   int32_t sy, const CBuffer* bg, int32_t bx, int32_t by) {
  BlitRect r{dx, dy, w, h, sx, sy, bx, by};
  // Clipping adjusts r, so from here on r's fields count and not the arguments; source and
  // background must shift together with the destination to stay aligned.
  if (!ClipBlit(dst, src, bg, r)) return;
  const bool mmx = UseMmxPath(dst, r.w);
  for (int32_t j = 0; j < r.h; ++j) {
    uint8_t* d = dst->At(r.dx, r.dy + j);
    const uint8_t* s = src->At(r.sx, r.sy + j);
    const uint8_t* b = bg->At(r.bx, r.by + j);
    for (int32_t i = 0; i < r.w; ++i, d += 4, s += 4, b += 4) {
      const int a = s[3];
      for (int k = 0; k < 3; ++k) {
        // The two paths round differently: the first drops alpha's lowest bit. With b 100, s 200
        // and a 3 it gives 100 and the second 101.
        const int m = mmx ? b[k] + (((s[k] - b[k]) * (a >> 1)) >> 7) : b[k] + (((s[k] - b[k]) * a) >> 8);
        // The blend is worked out first and then taken from the screen, stopping at 0: 50 minus
        // 100 leaves 0 instead of wrapping to a bright value.
        d[k] = uint8_t(std::max(0, d[k] - m));
      }
      d[3] = uint8_t(a);
    }
  }
}

void BlitAlphaImage(const CSprite* img, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t* target,
                    int32_t alpha) {
  if (!img || !target) return;
  CBuffer src, dst;
  // The view already begins at row sy, so the blend below starts at its row 0. If the block lacks
  // any of the h rows, nothing is drawn.
  if (!block_view(img->m_Pixels.data(), img->m_Pixels.size(), img->m_sWidth, sy, h, &src)) return;
  CBuffer::InitView(&dst, kVsWidth, 32, kVsHeight, target);
  dst.m_pnMmx = &g_App.m_nUseMmx;
  if (img->m_cSystem == 2) alpha = g_nWindowOpacity * 255 / 100;
  // The view is only as wide as the image, so a larger w is cut to it.
  blend_by_mode(&dst, x, y, std::min<int32_t>(w, img->m_sWidth), h, &src, img->m_cBlend, std::clamp(alpha, 0, 255));
}

void BlitImageClipped(const CSprite* img, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y,
                      uint8_t* target, int32_t alpha) {
  if (!img || !target) return;
  if (img->m_cKind == 32) {
    // The alpha argument matters on this path only; kinds 8 and -8 below do not use it.
    BlitAlphaImage(img, sy, w, h, x, y, target, alpha);
    return;
  }
  if (img->m_cKind != 8 && img->m_cKind != -8) return;
  const int64_t iw = img->m_sWidth;
  if (iw <= 0 || img->m_Palette.size() < 1024) return;
  // Counted from the bytes held, not from m_sHeight, so a record with a short block is drawn as
  // far as it goes.
  const int64_t rows_held = int64_t(img->m_Pixels.size()) / iw;
  const bool with_alpha = img->m_cKind == -8;
  // Pixels and alpha share one index, so alpha must be at least as long as the pixel block.
  if (with_alpha && img->m_Alpha.size() < img->m_Pixels.size()) return;
  const uint8_t* pal = img->m_Palette.data();
  for (int64_t j = 0; j < h; ++j) {
    const int64_t ty = int64_t(y) + j, syy = int64_t(sy) + j;
    if (ty < 0 || ty >= kVsHeight || syy < 0 || syy >= rows_held || !RowInBands(ty)) continue;
    for (int64_t i = 0; i < w; ++i) {
      // 64-bit sums keep coordinates near the int32 limits from overflowing before the range test.
      const int64_t tx = int64_t(x) + i, sxx = int64_t(sx) + i;
      if (tx < 0 || tx >= kVsWidth || sxx < 0 || sxx >= iw) continue;
      const size_t at = size_t(syy * iw + sxx);
      const uint8_t idx = img->m_Pixels[at];
      uint8_t* d = target + size_t(ty * kVsWidth + tx) * 4;
      const uint8_t* c = pal + size_t(idx) * 4;
      if (!with_alpha) {
        // Index 0 is transparent in kind 8. Kind -8 takes transparency from its alpha bytes and
        // draws index 0 like any other colour.
        if (!idx) continue;
        d[0] = c[0], d[1] = c[1], d[2] = c[2];
      } else {
        const int a = img->m_Alpha[at];
        if (a == 0) continue;
        if (a == 255) {
          d[0] = c[0], d[1] = c[1], d[2] = c[2];
        } else {
          for (int k = 0; k < 3; ++k) d[k] = uint8_t(mul255(a, c[k]) + mul255(255 - a, d[k]));
        }
      }
      // Reached only by pixels that were written; skipped ones keep their fourth byte.
      d[3] = 0;
    }
  }
}

void DrawAbmKind1(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target) {
  const int32_t n = current_frame(spr);
  CBuffer dst, fn, f0;
  screen_view(target, &dst);
  const int64_t h = spr->m_sHeight;
  // Both frame n and frame 0 must lie in the block, since frame 0 serves as the background of
  // three of the blends below.
  if (n >= 0 && block_view(spr->m_Pixels.data(), spr->m_Pixels.size(), spr->m_sWidth, n * h, h, &fn) &&
      block_view(spr->m_Pixels.data(), spr->m_Pixels.size(), spr->m_sWidth, 0, h, &f0)) {
    const int32_t w = spr->m_sWidth;
    ForEachBand(y, int32_t(h), [&](int32_t by, int32_t bh, int32_t skip) {
      // BackgroundOverwrites depends on which of these cases read the screen; a change here has to
      // be carried over there.
      switch (spr->m_cBlend) {
        case 1: AddBlendAlpha(&dst, x, by, w, bh, &fn, 0, skip, &f0, 0, skip); break;
        case 2: SilhouetteBlit(0, &dst, x, by, w, bh, &fn, 0, skip); break;
        case 3: SilhouetteBlit(0xFFFFFF, &dst, x, by, w, bh, &fn, 0, skip); break;
        case 4: SubBlendAlpha(&dst, x, by, w, bh, &fn, 0, skip, &f0, 0, skip); break;
        default: BlendBufferAlpha(&dst, x, by, w, bh, &fn, 0, skip, &f0, 0, skip); break;
      }
    });
  }
  // Outside the test above, so a set whose frame could not be drawn still moves on and does not
  // stick there.
  step_frames(spr);
}

void DrawAbmKind3(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t alpha) {
  const int32_t n = current_frame(spr);
  CBuffer dst, fn;
  screen_view(target, &dst);
  const int64_t h = spr->m_sHeight;
  if (n >= 0 && block_view(spr->m_Pixels.data(), spr->m_Pixels.size(), spr->m_sWidth, n * h, h, &fn))
    blend_by_mode(&dst, x, y, spr->m_sWidth, int32_t(h), &fn, spr->m_cBlend, alpha);
  step_frames(spr);
}

void DrawAbmKind2(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t alpha) {
  const int16_t old_x = spr->m_sX, old_y = spr->m_sY;
  spr->m_sX = int16_t(x);
  spr->m_sY = int16_t(y);
  CBuffer dst;
  screen_view(target, &dst);
  const int32_t F = spr->m_wFrames;
  auto draw_block = [&](size_t k, int32_t px, int32_t py, int32_t w, int32_t h) {
    // An index past the table draws nothing, which also covers a missing rest image.
    if (k >= spr->m_FrameTable.size()) return;
    CellFrame& f = spr->m_FrameTable[k];
    CBuffer src;
    if (!block_view(f.pix.data(), f.pix.size(), f.w, 0, f.h, &src)) return;
    blend_by_mode(&dst, px, py, std::min(w, f.w), std::min(h, f.h), &src, spr->m_cBlend, alpha);
  };
  // Every group's frame first, then each group drawn and stepped: a group's step changes no
  // other group's frame.
  const std::vector<int32_t> frames = kind2_frames(spr, draw_time());
  if (!spr->m_GroupRecs.empty()) {
    CGroupRec& g0 = spr->m_GroupRecs[0];
    const int32_t frame = frames[0];
    if (frame < F) draw_block(size_t(frame), x, y, g0.m_nW, g0.m_nH);
    int32_t s = g0.m_sStep + 1;
    // Comes after the draw, so step 0 is shown before the first advance.
    if (s >= GetSequenceLength(spr, 0)) s = 0;
    g0.m_sStep = int16_t(s);
  }
  for (size_t g = 1; g < spr->m_GroupRecs.size() && g < spr->m_wGroups; ++g) {
    CGroupRec& r = spr->m_GroupRecs[g];
    const int32_t kind = GetSequenceKind(spr, int32_t(g));
    const int32_t frame = frames[g];
    const int32_t gx = clamp32(int64_t(x) + r.m_nX), gy = clamp32(int64_t(y) + r.m_nY);
    // Rest images follow the F frames, one for each group from 1: with F = 12, group 1 uses entry
    // 12 and group 3 entry 14.
    if (frame == 0) draw_block(size_t(F) + g - 1, gx, gy, r.m_nW, r.m_nH);
    else if (frame < F) draw_block(size_t(frame), gx, gy, r.m_nW, r.m_nH);
    if (kind == 1) {
      if (frame == 0 && r.m_sPause == 0) {
        s_nRandState = plat::time_ms() % 32767u;
        s_bRandSeeded = true;
        // A pause of 1 to 127 draws; a random value of 41 gives 42. The step holds meanwhile, so
        // the rest image stays up for this draw and the 42 after it.
        r.m_sPause = int16_t(sprite_random() % 127 + 1);
      } else {
        if (r.m_sPause > 0) --r.m_sPause;
        // Moves on in the same draw that brings the pause to 0. Items other than 0 have no pause
        // and advance on every draw.
        if (r.m_sPause == 0) ++r.m_sStep;
      }
    } else {
      ++r.m_sStep;
    }
    // Also holds the step at 0 for a group whose sequence is absent, as its length is then 0.
    if (r.m_sStep > GetSequenceLength(spr, int32_t(g)) - 1) r.m_sStep = 0;
  }
  spr->m_sX = old_x;
  spr->m_sY = old_y;
}

void ApplyRasterKind(int advance) {
  CQorBase* q = g_App.m_pQorBase;
  // Without a base object the kind becomes -1 and no effect runs.
  switch (q ? q->m_nRasterKind : -1) {
    case 0: VsApplyWave(g_pVsScene, advance); break;
    case 1: VsApplyWave2(g_pVsScene, advance); break;
    case 2: VsApplyShake(g_pVsScene, advance); break;
    default: break;
  }
}

void DrawSprite(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t cell, int32_t cells_m1,
                int32_t alpha, int redirect, int advance) {
  if (!spr || !target) return;
  alpha = std::clamp(alpha, 0, 255);
  {
    // Lasts to the end of this inner block, so the former present screen is back before the
    // completion step below.
    PresentScope present(target);
    VirtualScreen* draw = target;
    // Normal sprites meant for the composition screen collect on the scene screen, where a raster
    // effect can work on them together. System sprites go straight to the composition and stay out
    // of it.
    if (redirect && spr->m_cSystem == 0 && target == g_pVsCompose && g_pVsScene) draw = g_pVsScene;
    // The window opacity replaces the caller's alpha: 50 gives 127.
    if (spr->m_cSystem == 2) alpha = std::clamp(g_nWindowOpacity, 0, 100) * 255 / 100;
    const int32_t cells = std::max(cells_m1 + 1, 1);
    const int32_t w = spr->m_sWidth;
    const int32_t cell_h = spr->m_sHeight / cells;
    // Height 400 with cells_m1 3 gives cells of 100 rows, so cell 2 starts at row 200; a cell
    // number out of range takes the nearest cell.
    const int64_t first_row = int64_t(std::clamp(cell, 0, cells - 1)) * cell_h;
    const bool background = !g_ppSprite.empty() && g_ppSprite[0].get() == spr;
    bool additive = false;
    if (background && (spr->m_cKind == 1 || spr->m_cKind == 24)) {
      const bool covers = !(x > 0 || y > 0 || int64_t(x) + w < kVsWidth || int64_t(y) + cell_h < kVsHeight);
      // Cleared where the image leaves gaps, adds to what is there or lets it show through;
      // otherwise the previous picture would remain visible.
      if (!covers || spr->m_cBlend == 1 || (spr->m_cKind == 24 && alpha != 255)) FillInBands(draw, 0);
      // Applies to a covering kind-24 background alone; other kind-24 images are drawn with the
      // plain alpha mode.
      additive = spr->m_cKind == 24 && covers && spr->m_cBlend == 1;
    }
    switch (spr->m_cKind) {
      case 1: DrawAbmKind1(spr, x, y, draw); break;
      case 2: DrawAbmKind2(spr, x, y, draw, alpha); break;
      case 3: DrawAbmKind3(spr, x, y, draw, alpha); break;
      case 8:
        // One byte a pixel here, so the size test has no factor of 4.
        if (w > 0 && cell_h > 0 && (uint64_t(first_row) + uint64_t(cell_h)) * uint64_t(w) <= spr->m_Pixels.size()) {
          const RgbQuad* pal =
              spr->m_Palette.size() >= 1024 ? reinterpret_cast<const RgbQuad*>(spr->m_Palette.data()) : nullptr;
          ForEachBand(y, cell_h, [&](int32_t by, int32_t bh, int32_t skip) {
            VsBlitIndexed(pal, spr->m_Pixels.data() + (size_t(first_row) + size_t(skip)) * size_t(w), x, draw, by, w,
                          bh);
          });
        }
        break;
      case -8: BlitImageClipped(spr, 0, int32_t(first_row), w, cell_h, x, y, draw->m_pcBits, alpha); break;
      case 24: {
        CBuffer src;
        if (block_view(spr->m_Pixels.data(), spr->m_Pixels.size(), w, first_row, cell_h, &src))
          ForEachBand(y, cell_h, [&](int32_t by, int32_t bh, int32_t skip) {
            VsBlitImage(w, draw, x, src.m_pcPix + size_t(skip) * size_t(w) * 4, by, bh, additive ? 1 : 0, alpha);
          });
        break;
      }
      case 32: BlitAlphaImage(spr, int32_t(first_row), w, cell_h, x, y, draw->m_pcBits, alpha); break;
      default: break;
    }
  }
  const int last = last_shown_normal();
  // Compares the requested target, not the screen drawn on, because a normal sprite may have been
  // redirected to the scene. With no normal sprite shown, last is -1 and no draw completes the
  // composition.
  if (last >= 0 && g_ppSprite[size_t(last)].get() == spr && target == g_pVsCompose) {
    CQorBase* q = g_App.m_pQorBase;
    // The raster effect takes the place of the plain copy. The layer callback follows either one,
    // so its drawing lies on top and is not distorted by the effect.
    if (q && q->m_nRasterState != 0) ApplyRasterKind(advance);
    else CopyInBands(g_pVsScene, g_pVsCompose);
    if (g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsCompose, advance);
  }
}

void DrawWindowButton(CSprite* spr, int32_t x, int32_t y, int32_t cell, int32_t cells_m1, int src_screen,
                      int dst_screen) {
  if (!spr) return;
  VirtualScreen* src = src_screen == 0 ? g_pVsPrevious : src_screen == 1 ? g_pVsCompose : src_screen == 2 ? g_pVsScene
                                                                                                          : g_pVsDisplay;
  VirtualScreen* dst = dst_screen == 0 ? g_pVsPrevious : dst_screen == 1 ? g_pVsCompose : dst_screen == 2 ? g_pVsScene
                                                                                                          : g_pVsDisplay;
  if (!src || !dst) return;
  const int32_t cell_h = spr->m_sHeight / std::max(cells_m1 + 1, 1);
  // Right and bottom are inclusive: x 100 with width 50 ends at 149. The height is that of one
  // cell, not the whole strip.
  const RECT rc{x, y, clamp32(int64_t(x) + spr->m_sWidth - 1), clamp32(int64_t(y) + cell_h - 1)};
  // Puts the source screen's picture back first, then the backdrop, then the button. In another
  // order the former cell would show through transparent pixels or the button would be covered.
  VsCopyRect(rc.left, rc.top, rc.right, rc.bottom, x, y, src, dst);
  if (g_pfnButtonBackdrop) g_pfnButtonBackdrop(rc);
  DrawSprite(spr, x, y, dst, cell, cells_m1, 255, 1, 1);
}
