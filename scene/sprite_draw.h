// Puts one sprite on one of the four virtual screens: the routine by image kind and blend mode,
// the frame-set animation (one step per draw), the background clear and the completion of the
// scene after the last normal sprite.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "scene/draw_bands.h"

class CBuffer;
struct CSprite;
struct VirtualScreen;

// The message-window opacity (0..100) that system flag 2 sprites are drawn at.
extern int32_t g_nWindowOpacity;

// Drawn over the composition screen when a draw completes the scene: the weather layers.
using PixLayerFn = void (*)(VirtualScreen* target, int advance);
extern PixLayerFn g_pfnDrawPixLayer;
// What lies under a button being redrawn in place (the backlog's tint, the message window).
using ButtonBackdropFn = void (*)(const RECT& rect);
extern ButtonBackdropFn g_pfnButtonBackdrop;

// The generator of the kind-2 random pauses (15-bit values); tests seed it.
void SeedSpriteRandom(uint32_t seed);

// While it lives, the lip-sync of kind-2 sets is read at `now`: a recomposition draws what it
// planned with PlanSpriteFrames.
class SpriteTimeScope {
 public:
  explicit SpriteTimeScope(uint32_t now);
  ~SpriteTimeScope();
  SpriteTimeScope(const SpriteTimeScope&) = delete;
  SpriteTimeScope& operator=(const SpriteTimeScope&) = delete;

 private:
  bool m_bSaved;
  uint32_t m_dwSaved;
};
// Whether drawing the background (sprite 0, at opacity 255) writes every pixel of the screen
// without reading what was there: a recomposition then depends on nothing left over.
bool BackgroundOverwrites(const CSprite* bg);
// What a frame set shows on its next draw: the frame of kinds 1 and 3, the frame of each group
// of kind 2; empty for the still kinds.
std::vector<int32_t> PlanSpriteFrames(const CSprite* spr);
// The rows (at the sprite's top y) a change from plan `was` to plan `now` redraws.
void ChangedSpriteRows(const CSprite* spr, int32_t y, const std::vector<int32_t>& was,
                       const std::vector<int32_t>& now, std::vector<RowBand>* rows);

void DrawSprite(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t cell, int32_t cells_m1,
                int32_t alpha, int redirect, int advance);
void DrawAbmKind1(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target);
void DrawAbmKind2(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t alpha);
void DrawAbmKind3(CSprite* spr, int32_t x, int32_t y, VirtualScreen* target, int32_t alpha);
// An 8-bit record (kind 8 or -8) onto a 1280 x 720 x 32 array, clipped; kind 32 goes on to
// BlitAlphaImage.
void BlitImageClipped(const CSprite* img, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y,
                      uint8_t* target, int32_t alpha);
void BlitAlphaImage(const CSprite* img, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t* target,
                    int32_t alpha);
// Each covered colour byte d moves toward c (0 or 255 per the colour) by the source alpha.
void SilhouetteRect(CBuffer* dst, int32_t x, int32_t y, int32_t w, int32_t h, const CBuffer* src, int32_t sx,
                    int32_t sy, uint32_t colour);
void SilhouetteBlit(uint32_t colour, CBuffer* dst, int32_t x, int32_t y, int32_t w, int32_t h, const CBuffer* src,
                    int32_t sx, int32_t sy);
// Destination minus the source blended over a background, saturating at 0; alpha := source alpha.
void SubBlendAlpha(CBuffer* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const CBuffer* src, int32_t sx,
                   int32_t sy, const CBuffer* bg, int32_t bx, int32_t by);
void ApplyRasterKind(int advance);
// Screens by number: source 0 previous, 1 composition, 2 scene, other display; destination
// 0 previous, 1 composition, 2 scene, 3 display.
void DrawWindowButton(CSprite* spr, int32_t x, int32_t y, int32_t cell, int32_t cells_m1, int src_screen,
                      int dst_screen);
