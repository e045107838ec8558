// The weather particles: 64 flakes, drops or petals falling over the scene, above the normal
// sprites and below the system sprites, made from six small images of the program's own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/buffer.h"

struct ParticleNode {
  int32_t m_nX = 0, m_nY = 0;  // top-left corner now
  int32_t m_nStartX = 0, m_nStartY = 0;
  int32_t m_nWidth = 0, m_nHeight = 0;  // of its image (one frame)
  int32_t m_bLarge = 0;
  int32_t m_nCounter = 0;  // 0 to 15, advanced each step
  int32_t m_nFrame = 0;
  int32_t m_nPhase = 0;  // 0 to 64, the sway's place
};

constexpr int32_t kParticles = 64;
// Particle kinds.
constexpr int32_t kSnow = 0, kRain = 1, kPetals = 2;
// Layer states (of the overlay too).
constexpr int32_t kLayerOff = 0, kLayerOn = 1, kLayerFading = 2;

// Where the particles start: R[0..64]. (Their sway follows the wave table of the raster.)
extern const int32_t g_anPlacement[65];
// Frames of each kind's images (stacked downward).
int32_t ParticleFrames(int32_t kind);

class CPixLayer {
 public:
  int32_t m_nState = kLayerOff;
  int32_t m_nAlpha = 0;
  int32_t m_nKind = 0;
  int32_t m_nReserved = 0;
  std::vector<ParticleNode> m_Particles;  // in list order
  std::unique_ptr<CBuffer> m_pcPix[3];     // the small image of each kind
  std::unique_ptr<CBuffer> m_pcPixBig[3];  // and the large one
  const int32_t* m_pSwitch = nullptr;      // effects off: nothing is drawn while it is 1

  CPixLayer() = default;
  ~CPixLayer() { Destroy(); }
  CPixLayer(const CPixLayer&) = delete;
  CPixLayer& operator=(const CPixLayer&) = delete;

  void Create(const int32_t* effects_off);
  // 1, or 0 after the box of the image that could not be made (the rest are not loaded).
  int LoadSprites();
  void PlaceParticles();
  void SetSizes();
  void ResetFrames();
  void Draw(CBuffer* view, int advance);
  void ReleaseSprites();
  void Destroy();

  // One motion step of a particle of the current kind; false when it is gone from the screen.
  bool Step(ParticleNode& p) const;
};
