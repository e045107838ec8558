/*
 * Holds the two weather layers and ties them to the scene through two function pointers, set by
 * CreatePixLayers and taken back by ReleasePixLayers. A drawing wraps the target's pixels in a
 * view and puts the particles on it before the overlay. A WeatherRowCopy object names a second
 * screen through s_pRowCopy, and DrawPixLayer reports in s_bRowsCopied whether the overlay filled
 * it.
 */
#include "scene/weather.h"

#include <string>

#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"
#include "scene/compose.h"
#include "scene/sprite_draw.h"
#include "script/system_data.h"

CPixLayer g_PixLayer;
CPixFrLayer g_PixFrLayer;

namespace {

VirtualScreen* s_pRowCopy = nullptr;
bool s_bRowsCopied = false;

// A full redraw that puts script buttons on the picture takes the overlay away at once.
void overlay_off() {
  g_PixFrLayer.m_nState = kLayerOff;
  g_PixFrLayer.m_nAlpha = 0;
}

}  // namespace

void CreatePixLayers() {
  g_PixLayer.Create(&g_bEffectsOff);
  // The layers get the address of the setting, not its value, so a later change reaches them
  // without another call.
  g_PixFrLayer.m_pSwitch = &g_bEffectsOff;
  g_pfnDrawPixLayer = &DrawPixLayer;
  g_pfnOverlayOff = &overlay_off;
}

void ReleasePixLayers() {
  // A hook is cleared just when it still points here, so one set by other code stays. This comes
  // before the layers are freed, so no redraw can reach them through these hooks afterwards.
  if (g_pfnDrawPixLayer == &DrawPixLayer) g_pfnDrawPixLayer = nullptr;
  if (g_pfnOverlayOff == &overlay_off) g_pfnOverlayOff = nullptr;
  g_PixLayer.Destroy();
  g_PixFrLayer.Release();
  g_PixLayer.m_nState = g_PixFrLayer.m_nState = kLayerOff;
}

void DrawPixLayer(VirtualScreen* target, int advance) {
  const bool copy = s_pRowCopy && target == g_pVsCompose;
  // The flag is cleared before the early return below; otherwise a drawing with both layers off
  // would leave an earlier "copied" answer standing.
  if (copy) s_bRowsCopied = false;
  if (!target || (g_PixLayer.m_nState == kLayerOff && g_PixFrLayer.m_nState == kLayerOff)) return;
  CBuffer view, copy_view;
  CBuffer::InitView(&view, kVsWidth, 32, kVsHeight, target->m_pcBits);
  view.m_pnMmx = g_pnVsMmx;
  if (copy) CBuffer::InitView(&copy_view, kVsWidth, 32, kVsHeight, s_pRowCopy->m_pcBits);
  g_PixLayer.Draw(&view, advance);
  const bool copied = g_PixFrLayer.Draw(&view, advance, copy ? &copy_view : nullptr);
  if (copy) s_bRowsCopied = copied;
}

// The previous target is kept so that these objects can nest; they must end in reverse order. The
// end of an inner one also clears the flag, so the outer one answers false until the next drawing.
WeatherRowCopy::WeatherRowCopy(VirtualScreen* copy) : m_pSaved(s_pRowCopy) {
  s_pRowCopy = copy;
  s_bRowsCopied = false;
}

WeatherRowCopy::~WeatherRowCopy() {
  s_pRowCopy = m_pSaved;
  s_bRowsCopied = false;
}

bool WeatherRowCopy::Copied() const { return s_pRowCopy && s_bRowsCopied; }

int32_t IsLayerActive() { return g_PixLayer.m_nState != kLayerOff ? g_PixLayer.m_nState : g_PixFrLayer.m_nState; }

void RestorePixLayers(int32_t particles, int32_t kind, int32_t overlay, const std::string& name, int32_t dx,
                      int32_t dy) {
  if (particles == kLayerOff) {
    g_PixLayer.m_nState = kLayerOff;
  } else if (particles == kLayerOn) {
    // Kinds outside 0 to 2 are pulled to the ends: -1 becomes kPetals and 7 becomes kSnow.
    g_PixLayer.m_nKind = kind < 0 ? kPetals : kind > 2 ? kSnow : kind;
    g_PixLayer.m_nState = kLayerOn;
    g_PixLayer.m_nAlpha = 255;
    g_PixLayer.SetSizes();
    // A fade is taken over just for a layer that is not off now; otherwise the layer stays off.
    g_PixLayer.ResetFrames();
  } else if (particles == kLayerFading && g_PixLayer.m_nState != kLayerOff) {
    g_PixLayer.m_nState = kLayerFading;
  }
  if (overlay == kLayerOff) g_PixFrLayer.m_nState = kLayerOff;
  else if (overlay == kLayerOn) g_PixFrLayer.Load(name);
  else if (overlay == kLayerFading && g_PixFrLayer.m_nState != kLayerOff) g_PixFrLayer.m_nState = kLayerFading;
  g_PixFrLayer.m_nDx = dx;
  g_PixFrLayer.m_nDy = dy;
}

void PixLayersOff() {
  g_PixLayer.m_nState = kLayerOff;
  g_PixLayer.m_nKind = 3;
  overlay_off();
}
