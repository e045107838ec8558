/*
 * Answers which sprites are animated, hides sprites and places a newly loaded one. A sprite is
 * shown while its name is not empty, so hiding only clears the name and leaves pixels and position
 * in the record. Before a shown animation is hidden or replaced, the composition screen is kept in
 * the previous one.
 */
#include "scene/sprite_commands.h"

#include <algorithm>

#include "app/core/app_base.h"
#include "archive/arc.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "scene/graphics_loader.h"
#include "scene/sprite.h"

namespace {
bool animated(const CSprite* s) {
  // Still kinds are ruled out instead of frame sets listed, so any other kind on a shown sprite
  // counts as animated.
  return s && s->Shown() && s->m_cKind != 8 && s->m_cKind != -8 && s->m_cKind != 24 && s->m_cKind != 32;
}

bool any_shown_kind(int kind) {
  for (auto& s : g_ppSprite)
    if (s->Shown() && s->m_cKind == kind) return true;
  return false;
}

// Saturates instead of wrapping: 40000 becomes 32767, not -25536.
int16_t to_int16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }
}  // namespace

int IsSpriteAnimated(int32_t n) {
  if (n >= 0) return animated(SpriteAt(n)) ? 1 : 0;
  switch (n) {
    case -1:
      for (auto& s : g_ppSprite)
        if (animated(s.get())) return 1;
      return 0;
    case -2: return any_shown_kind(2) ? 1 : 0;
    case -3: return any_shown_kind(1) ? 1 : 0;
    case -4: return any_shown_kind(3) ? 1 : 0;
    default: return 0;
  }
}

void HideSprites(int32_t n) {
  // A running frame set leaves its last picture behind for the transition that follows.
  if ((any_shown_kind(1) || any_shown_kind(3)) && g_pVsCompose && g_pVsPrevious)
    VsCopyScreen(g_pVsCompose, g_pVsPrevious);
  if (n >= 0) {
    if (CSprite* s = SpriteAt(n)) s->m_szName.clear();
  } else if (n == -1) {
    // Starts at 1, so the background stays; sprites with a system flag stay as well.
    for (size_t i = 1; i < g_ppSprite.size(); ++i)
      if (g_ppSprite[i]->m_cSystem == 0) g_ppSprite[i]->m_szName.clear();
  }
}

void ShowCharSprite(int32_t i, const std::string& name, int32_t x, int32_t y, int32_t cell, int32_t cells_m1) {
  CSprite* s = SpriteAt(i);
  if (!s) return;
  if (s->m_cSystem == 3) {
    HideSprites(i);
    return;
  }
  if (x == kPosNon && !s->Shown())
    ShowWarning(SJ("表示されていないスプライトに【NON】コマンドを指定しています。"));
  if (IsSpriteAnimated(i) && g_pVsCompose && g_pVsPrevious)
    VsCopyScreen(g_pVsCompose, g_pVsPrevious);
  LoadGraphic(s, name, 1, g_pArcGrp, 1, 1);
  if (x != kPosNon) {
    // The position words lie above the int16 range, so they cannot be mistaken for a coordinate
    // the record can hold. The anchor needs the width, hence the load first: CENTER with anchor 1
    // and width 400 gives 640 - 200 = 440.
    int64_t nx = x == kPosLeft ? 320 : x == kPosCenter ? 640 : x == kPosRight ? 959 : x;
    if (s->m_cAnchor == 1) nx -= s->m_sWidth / 2;
    else if (s->m_cAnchor == 2) nx -= s->m_sWidth;
    s->m_sX = to_int16(nx);
  }
  s->m_sY = to_int16(y);
  // Cells beyond what the record can hold are cut to it; drawing divides by the count.
  s->m_cCellsM1 = static_cast<int8_t>(std::clamp(cells_m1, 0, 127));
  // Limited by the count just stored, not by the argument: cells_m1 3 and cell 9 select cell 3.
  s->m_cCell = static_cast<int8_t>(std::clamp(cell, 0, int32_t(s->m_cCellsM1)));
}
