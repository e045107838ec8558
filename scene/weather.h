// The two layers over the scene, the weather particles and the scrolling overlay, as the main
// object holds them: made at start-up, drawn wherever the scene is completed, switched by the
// `fall` and `filter` commands.
#pragma once
#include <cstdint>
#include <string>

#include "scene/pix_fr_layer.h"
#include "scene/pix_layer.h"

struct VirtualScreen;

extern CPixLayer g_PixLayer;
extern CPixFrLayer g_PixFrLayer;

// Start-up: the particles with their images and the overlay, both following the effects-off
// setting; the drawing hooks of the scene point here. Teardown frees both.
void CreatePixLayers();
void ReleasePixLayers();
// Both layers onto the target screen, when either is on.
void DrawPixLayer(VirtualScreen* target, int advance);

// While it lives, the weather drawn onto the composition screen leaves each row the overlay
// finishes on `copy` as well (null: nowhere). The idle redraw, which shows the composition as the
// weather leaves it, then needs no copy of its own when Copied() says the last drawing made one.
class WeatherRowCopy {
 public:
  explicit WeatherRowCopy(VirtualScreen* copy);
  ~WeatherRowCopy();
  WeatherRowCopy(const WeatherRowCopy&) = delete;
  WeatherRowCopy& operator=(const WeatherRowCopy&) = delete;
  bool Copied() const;

 private:
  VirtualScreen* m_pSaved;
};
// The particles' state when not off, else the overlay's.
int32_t IsLayerActive();
// A return to the title: both off at once, the particles' kind none.
void PixLayersOff();
// A loaded game's layers: each one's saved state (0 off, 1 on, 2 fading out), the particles'
// kind, the overlay's picture and its scroll steps.
void RestorePixLayers(int32_t particles, int32_t kind, int32_t overlay, const std::string& name, int32_t dx,
                      int32_t dy);
