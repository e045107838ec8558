// The raster distortions of the scene screen into the composition view: the row wave, the
// banded wave and the sideways shake, with the amplitude and phase they share.
#include "scene/raster.h"

#include <cstring>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "scene/trans_common.h"
#include "scene/trans_tables.h"

using trans::min32;
using trans::usable32;

int32_t g_nWaveAmp = 0;
int32_t g_nWavePhase = 0;

namespace {
// The state steps every raster primitive shares; `last` is the last phase before 0.
// Returns 1 when a fade-out has finished.
int step_state(int mode, int step, int32_t last) {
  if (mode == 0) {
    g_nWavePhase = 0;
    g_nWaveAmp = 0;
  } else if (mode == 2) {
    g_nWaveAmp -= 4;
  }
  g_nWaveAmp = g_nWaveAmp < -2 ? -2 : g_nWaveAmp > 64 ? 64 : g_nWaveAmp;
  if (step == 1) {
    if (g_nWaveAmp != 64) g_nWaveAmp += 2;
    ++g_nWavePhase;
  }
  // Past the last phase it starts over; so does a phase restored from a save or left by the
  // other kind of wave, which would otherwise index past the table.
  if (g_nWavePhase < 0 || g_nWavePhase > last) g_nWavePhase = 0;
  return mode == 2 && g_nWaveAmp == 0 ? 1 : 0;
}

bool can_draw(const CBuffer* src) { return usable32(src) && usable32(&g_ComposeView); }
}  // namespace

int BufWave(CBuffer* src, int mode, int step) {
  const int done = step_state(mode, step, 63);
  if (!can_draw(src)) return done;
  CBuffer* dst = &g_ComposeView;
  const int32_t W = dst->Width(), SW = src->Width();
  const int32_t h = min32(dst->Height(), src->Height());
  const int32_t a = g_nWaveAmp;
  for (int32_t y = 0; y < h; ++y) {
    const int32_t k = (g_nWavePhase + y / 2) & 63;
    const int32_t t = g_anWaveTable[size_t(k)];
    // Divisions truncate toward zero, as the shifts are defined.
    const int32_t shift = k > 31 ? (32 - t) * a / 128 : -(a * (t - 32) / 128);
    uint8_t* d = dst->At(0, y);
    const uint8_t* s = src->At(0, y);
    int32_t from = shift > 0 ? shift : 0;
    int32_t to = min32(W, SW + shift);
    from = min32(from, W);
    if (to < from) to = from;
    std::memset(d, 0, size_t(from) * 4);
    if (to > from) std::memcpy(d + int64_t(from) * 4, s + int64_t(from - shift) * 4, size_t(to - from) * 4);
    std::memset(d + int64_t(to) * 4, 0, size_t(W - to) * 4);
  }
  return done;
}

int BufWave2(CBuffer* src, int mode, int step) {
  const int done = step_state(mode, step, 32);
  if (!can_draw(src)) return done;
  CBuffer* dst = &g_ComposeView;
  const int32_t W = dst->Width(), H = dst->Height();
  constexpr int32_t kBands = 60;
  const int32_t band = src->Height() / kBands;
  if (band <= 0) return done;
  // Each band's height changes by r rows, grown past the middle of the cycle and shrunk before
  // it. The phase alone decides r, so all bands share it and form one run, stretched as a whole
  // into the rows it reaches (the rest of the view is left as it was).
  const int32_t c = g_nWavePhase;
  const int32_t t = g_anWaveTable[size_t(2 * c)];
  const int32_t r = ((t > 32 ? t - 32 : 32 - t) / 16) * (c > 15 ? 1 : -1);
  const int32_t rows = min32(kBands * (band + r), H);
  if (rows > 0) BufStretchBlit(dst, 0, 0, W, rows, src, 0, 0, src->Width(), kBands * band, 0);
  return done;
}

int BufShake(CBuffer* src, int mode, int step) {
  const int done = step_state(mode, step, 32);
  if (!can_draw(src)) return done;
  CBuffer* dst = &g_ComposeView;
  const int32_t SW = src->Width();
  if (SW <= 16) return done;
  const int32_t sx = (g_nWavePhase & 1) ? 16 : 0;
  BufStretchBlit(dst, 0, 0, dst->Width(), dst->Height(), src, sx, 0, SW - 16, src->Height(), 0);
  return done;
}

namespace {
int apply_raster(VirtualScreen* src, int step, int (*primitive)(CBuffer*, int, int)) {
  if (!src) return 0;
  CQorBase* q = g_App.m_pQorBase;
  int32_t state = q ? q->m_nRasterState : 0;
  int mode = 1;
  if (state == 1) {
    mode = 0;
    state = 2;
  } else if (state == 3) {
    mode = 2;
  }
  CBuffer view;
  VsView(src, &view);
  const int result = primitive(&view, mode, step);
  if (result == 1) state = 0;
  if (q) q->m_nRasterState = state;
  return result;
}
}  // namespace

int VsApplyWave(VirtualScreen* src, int step) { return apply_raster(src, step, BufWave); }
int VsApplyWave2(VirtualScreen* src, int step) { return apply_raster(src, step, BufWave2); }
int VsApplyShake(VirtualScreen* src, int step) { return apply_raster(src, step, BufShake); }
