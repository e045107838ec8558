// What the refresh's last recomposition drew, so that the next one draws again only the rows
// that changed: the sprites it drew (their images, places and the frames of the frame sets)
// and the message window it printed over them.
#pragma once
#include <cstdint>
#include <vector>

#include "scene/draw_bands.h"

struct CSprite;
struct CMsgWindow;

struct ComposedSprite {
  const CSprite* spr = nullptr;
  // Everything that decides the pixels of a still draw...
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t kind = 0, blend = 0, cell = 0, cells_m1 = 0, system = 0;
  const void* pixels = nullptr;
  size_t bytes = 0;
  const void* frames_table = nullptr;
  size_t frames_count = 0;
  // ...and what a frame set shows this time.
  std::vector<int32_t> frames;

  bool SameImage(const ComposedSprite& o) const;
};

struct Composition {
  std::vector<ComposedSprite> sprites;
  // The shown window the text is printed in (null: none), and where its drawing may reach.
  const CMsgWindow* window = nullptr;
  RowBand window_rows;
  int32_t window_opacity = 0;
  // g_nSceneEpoch when it was drawn.
  uint32_t epoch = 0;
};

// The composition about to be drawn: these sprites in this order, the window if shown.
Composition PlanComposition(const std::vector<CSprite*>& drawn, const CMsgWindow* shown_window);

// The rows to draw again to go from `last` to `next`, sorted and apart; false when the whole
// screen must be drawn (anything but frames changed, or most of the rows did).
bool RowsToRecompose(const Composition& last, const Composition& next, std::vector<RowBand>* bands);
