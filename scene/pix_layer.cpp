/*
 * Moves and blends 64 falling particles over a view, with a small and a large image for each of
 * three kinds. Create loads the images and places the particles; SetSizes and ResetFrames read the
 * current kind, so they have to follow a change of it. Draw is the per-frame entry: it fades the
 * layer, moves the particles through Step when advance is 1, and blends those still in view.
 * Starting places come from a fixed table, so the layout is the same on each run.
 */
#include "scene/pix_layer.h"

#include <algorithm>
#include <string>

#include "app/core/app_base.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "res/resources.h"
#include "scene/trans_tables.h"

const int32_t g_anPlacement[65] = {
    38,    7719,  21238, 2437,  8855,  11797, 8365,  32285, 10450, 30612, 5853,  28100, 1142,
    281,   20537, 15921, 8945,  26285, 2997,  14680, 20976, 31891, 21655, 25906, 18457, 1323,
    28881, 2240,  9725,  32278, 2446,  590,   840,   18587, 16907, 21237, 23611, 12617, 12456,
    867,   29533, 6878,  28223, 17887, 31597, 20584, 12212, 31111, 7578,  17066, 7629,  29404,
    12279, 13505, 24388, 11649, 12329, 7176,  2331,  19264, 22114, 14136, 26928, 1102,  32};

namespace {

constexpr int32_t kLarge = 16;  // particles 0 to 15 are large
const char* const kSmallName[3] = {"SNOW01", "RAIN01", "HANA01"};
const char* const kLargeName[3] = {"SNOW02", "RAIN02", "HANA02"};

// A resource image decoded into a buffer of the size in its header; null after the box.
std::unique_ptr<CBuffer> load_image(const char* name, const char* failure) {
  auto buf = std::make_unique<CBuffer>();
  const ImageResource* r = FindImageResource(name);
  AbmShell shell;
  // The height may be negative, so just zero is refused and its absolute value sizes the buffer.
  const bool read = r && ReadAbmShell(r->data, r->size, &shell, nullptr) && shell.width > 0 && shell.height != 0;
  if (!read || buf->Create(1, std::abs(shell.height), shell.width, &g_App.m_nUseMmx) != 0) {
    ShowWarning(SJ(failure));
    return nullptr;
  }
  DecodeAbmToBuffer(r->data, r->size, buf.get());
  return buf;
}

}  // namespace

int32_t ParticleFrames(int32_t kind) { return kind == kPetals ? 16 : 1; }

void CPixLayer::Create(const int32_t* effects_off) {
  m_pSwitch = effects_off;
  LoadSprites();
  PlaceParticles();
}

int CPixLayer::LoadSprites() {
  for (int k = 0; k < 3; ++k) {
    m_pcPix[k] = load_image(kSmallName[k], "m_pcPix の作成に失敗しました。");
    // A failure leaves this slot and the later ones null; Create places the particles regardless,
    // and Draw skips those without an image.
    if (!m_pcPix[k]) return 0;
    m_pcPixBig[k] = load_image(kLargeName[k], "m_pcPixBig の作成に失敗しました。");
    if (!m_pcPixBig[k]) return 0;
  }
  return 1;
}

void CPixLayer::PlaceParticles() {
  m_Particles.assign(kParticles, ParticleNode{});
  for (int32_t i = 0; i < kParticles; ++i) {
    ParticleNode& p = m_Particles[size_t(i)];
    p.m_bLarge = i < kLarge ? 1 : 0;
    // Large ones stand at x 40 to 1240 in steps of 80; small ones begin at i = 16, so they run
    // from 13 to 1235 in steps of 26.
    p.m_nX = p.m_nStartX = p.m_bLarge ? 40 + 80 * i : -403 + 26 * i;
    // Starting 0 to 719 rows above the top edge staggers the arrivals: i = 0 reads entry 64, which
    // is 32, and starts at -32.
    p.m_nY = p.m_nStartY = -(g_anPlacement[64 - i] % 720);
    p.m_nCounter = i % 16;
    p.m_nPhase = g_anPlacement[i] % 65;
    p.m_nFrame = 0;
  }
}

// PlaceParticles sets the sizes back to 0, so this must run after it as well as after LoadSprites.
void CPixLayer::SetSizes() {
  const int32_t k = std::clamp(m_nKind, 0, 2);
  for (ParticleNode& p : m_Particles) {
    const CBuffer* img = (p.m_bLarge ? m_pcPixBig : m_pcPix)[k].get();
    p.m_nWidth = img ? img->Width() : 0;
    p.m_nHeight = img ? img->Height() / ParticleFrames(k) : 0;
  }
}

void CPixLayer::ResetFrames() {
  if (m_nState == kLayerOff) return;
  const int32_t frames = ParticleFrames(m_nKind);
  // Separate counters spread the frames evenly within both sizes: for petals the 16 large ones
  // take 0 to 15 once, the 48 small ones three times.
  int32_t small = 0, large = 0;
  for (ParticleNode& p : m_Particles) {
    int32_t& n = p.m_bLarge ? large : small;
    p.m_nFrame = n;
    n = (n + 1) % frames;
  }
}

bool CPixLayer::Step(ParticleNode& p) const {
  const int32_t frames = ParticleFrames(m_nKind);
  int32_t v;
  if (m_nKind == kRain) {
    v = 64 * (1 + p.m_bLarge);
    if (p.m_nY > 0) p.m_nX -= 24;
  } else {
    v = 2 + p.m_bLarge;
    // The sway: -1, 0 or +1 by the phase.
    const int32_t sway = g_anWaveTable[size_t(std::clamp(p.m_nPhase, 0, 64))];
    // The cast truncates: a table value of 0 gives 0 - 1 = -1, 32 gives 1 - 1 = 0 and 64 gives 2 -
    // 1 = 1. Above the top edge a particle keeps its column.
    if (p.m_nY > 0) p.m_nX += static_cast<int32_t>(sway / 32.0 + 0.5) - 1;
    if (++p.m_nPhase > 64) p.m_nPhase = 0;
  }
  p.m_nY += v;
  if (++p.m_nCounter > 15) p.m_nCounter = 0;
  if (++p.m_nFrame >= frames) p.m_nFrame = 0;
  // Re-enters from just outside the left edge: x = 1280 with a width of 20 becomes -20.
  if (p.m_nX >= 1280) p.m_nX = p.m_nX - p.m_nWidth - 1280;
  if (m_nKind == kRain && p.m_nX <= -p.m_nWidth) p.m_nX = p.m_nX + p.m_nWidth + 1280;
  // Taken before the reset below, so the step that returns a particle to its start also reports it
  // gone. A small flake at 718 reaches 720 and is gone, then 722 sends it back.
  const bool gone = p.m_nY >= 720;
  if (p.m_nY >= 720 + v) {
    p.m_nX = p.m_nStartX;
    p.m_nY = p.m_nStartY;
  }
  return !gone;
}

void CPixLayer::Draw(CBuffer* view, int advance) {
  if (m_nState == kLayerFading && advance == 1) {
    m_nAlpha -= m_nAlpha / 4;
    // A quarter of 3 truncates to 0, so without this cut the fade would stick there; from 255 it
    // ends on the 11th step.
    if (m_nAlpha < 16) m_nAlpha = 0;
  }
  // Zero opacity turns the layer off in any state, so the opacity must be set before a layer just
  // turned on is drawn.
  if (m_nAlpha == 0) m_nState = kLayerOff;
  if (m_nState == kLayerOff || (m_pSwitch && *m_pSwitch == 1) || !view || !view->m_pcPix) return;
  const int32_t k = std::clamp(m_nKind, 0, 2);
  for (ParticleNode& p : m_Particles) {
    if (advance == 1 && !Step(p)) continue;
    if (p.m_nX < -p.m_nWidth || p.m_nY < -p.m_nHeight) continue;
    const CBuffer* img = (p.m_bLarge ? m_pcPixBig : m_pcPix)[k].get();
    if (!img) continue;
    BlendFadeRect32(view, p.m_nX, p.m_nY, p.m_nWidth, p.m_nHeight, img, 0, p.m_nFrame * p.m_nHeight, m_nAlpha);
  }
}

void CPixLayer::ReleaseSprites() {
  for (int k = 0; k < 3; ++k) {
    if (m_pcPix[k]) CBuffer::Release(m_pcPix[k].get());
    if (m_pcPixBig[k]) CBuffer::Release(m_pcPixBig[k].get());
    m_pcPix[k].reset();
    m_pcPixBig[k].reset();
  }
}

void CPixLayer::Destroy() {
  // The destructor comes here too; after an earlier call it finds an empty list and null images.
  m_Particles.clear();
  ReleaseSprites();
}
