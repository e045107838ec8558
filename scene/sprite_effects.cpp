#include "scene/sprite_effects.h"

#include <algorithm>

#include "app/core/scene_contract.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/effect_geometry.h"
#include "scene/effect_steps.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/sprite_commands.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "script/commands.h"
#include "script/system_data.h"

int32_t g_nEffectStep = 0;

namespace {

constexpr int32_t kDefaultMs = 1000;

// Skipping, or effects switched off: every effect ends in the call that sees it.
bool at_end() { return IsSkipping() || g_bEffectsOff != 0; }

int32_t duration_of(int32_t ms) { return ms > 0 ? ms : kDefaultMs; }

// Milliseconds since the start (wrap-safe), the whole duration once skipping.
int64_t elapsed_of(int32_t start, int32_t duration) {
  if (at_end()) return duration;
  return int64_t(plat::time_ms() - static_cast<uint32_t>(start));
}

// elapsed * scale / duration, reaching scale at the end; 64 bits, so hours of a blocked refresh
// cannot wrap it.
int32_t scaled(int64_t elapsed, int32_t duration, int32_t scale) {
  if (elapsed >= duration) return scale;
  return static_cast<int32_t>(elapsed * scale / duration);
}

void print_text_again() {
  CMsgWindow* w = CurrentMsgWindow();
  if (w && w->m_cState == kWndShown) PrintWindowText(nullptr, 0);
}

// The final picture, drawn into the composition screen, becomes the display and the previous
// picture.
void composition_everywhere() {
  VsCopyScreen(g_pVsCompose, g_pVsPrevious);
  VsCopyScreen(g_pVsCompose, g_pVsDisplay);
}

// The script goes on: the wait ends, the action leaves the queue (a slide batch takes its side
// slides with it), saving and loading come back.
int finish(bool with_side_slides = false) {
  g_nEffectStep = 0;
  ResumeWait();
  if (with_side_slides) ClearSceneActions();
  else PopSceneAction();
  CmdSaveEnable();
  CmdLoadEnable();
  g_bFrameGate = 0;
  return 1;
}

// The shakes and quakes put the picture back in place and the text over it.
int finish_shift() {
  ResetScreenShift();
  finish();
  print_text_again();
  return 1;
}

EffectOffset shake_offset(int32_t type, int32_t step) {
  static const EffectOffset kCircle[4] = {{0, 8}, {8, 0}, {0, -8}, {-8, 0}};
  static const EffectOffset kReverse[4] = {{0, 8}, {-8, 0}, {0, -8}, {8, 0}};
  const int32_t sign = step % 2 == 0 ? -8 : 8;
  switch (type) {
    case 48: return {sign, 0};
    case 49: return {0, sign};
    case 50: return kCircle[step % 4];
    default: return kReverse[step % 4];
  }
}

// Slides 39 to 42: p4 px over p5 ms from (p2, p3).
int slide(const CSceneAction& a) {
  static const EffectOffset kDir[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  const int32_t* p = a.m_anParam;
  const EffectOffset dir = kDir[a.m_nType - 39];
  const int32_t duration = duration_of(p[4]);
  const int64_t elapsed = elapsed_of(p[5], duration);
  const int32_t dx = dir.dx * p[3], dy = dir.dy * p[3];
  if (elapsed >= duration) {
    DrawSpritesOffsetStep(p[0], p[1], p[2], dx, dy);
    composition_everywhere();
    return finish();
  }
  g_nEffectStep = scaled(elapsed, duration, p[3]);
  DrawSpritesMoveStep(p[0], p[1], p[2], dx, dy, 255, elapsed, duration);
  return 1;
}

// Moves 43 to 45 (opaque, fading in, fading out) and the two images 46 and 47 (closing in while
// fading in, parting while fading out).
int move(const CSceneAction& a) {
  const int32_t* p = a.m_anParam;
  const int32_t type = a.m_nType;
  const int32_t duration = duration_of(p[5]);
  const int64_t elapsed = elapsed_of(p[6], duration);
  const bool fading_out = type == 45 || type == 47;
  if (elapsed >= duration) {
    if (fading_out && p[0] >= 0) HideSprites(p[0]);
    if (type <= 45) DrawSpritesOffsetStep(p[0], p[1], p[2], p[3], p[4]);
    else DrawSpritesOffsetStep(p[0], p[1], p[2], 0, 0);
    composition_everywhere();
    return finish();
  }
  const int32_t up = scaled(elapsed, duration, 255);
  g_nEffectStep = fading_out ? 255 - up : up;
  if (type <= 45) {
    DrawSpritesMoveStep(p[0], p[1], p[2], p[3], p[4], type == 43 ? 255 : g_nEffectStep, elapsed, duration);
  } else {
    const int32_t part = static_cast<int32_t>(int64_t(p[3]) * elapsed / duration);
    DrawSpritesShakeStep(p[0], p[1], p[2], type == 46 ? p[3] - part : part, g_nEffectStep);
  }
  return 1;
}

// Shakes 48 to 51: a fixed number of refreshes, then the picture back in place.
int shake(const CSceneAction& a) {
  const int32_t steps = a.m_nType <= 49 ? 6 : 4;
  if (at_end()) g_nEffectStep = steps;
  if (g_nEffectStep >= steps) return finish_shift();
  const EffectOffset d = shake_offset(a.m_nType, g_nEffectStep);
  ShiftScreen(a.m_anParam[0], d.dx, d.dy);
  print_text_again();
  ++g_nEffectStep;
  return 1;
}

// Quakes 52, 53 and the zoom quake 63: a step a refresh while steps are left and the time limit
// has not passed.
int quake(const CSceneAction& a) {
  const int32_t* p = a.m_anParam;
  const int32_t count = p[3];
  const bool late = int64_t(plat::time_ms() - static_cast<uint32_t>(p[5])) > int64_t(p[4]);
  if (at_end() || count <= 0 || g_nEffectStep >= count || late) return finish_shift();
  if (a.m_nType == 63) ZoomQuakeStep(p[0], p[1], p[2], count, g_nEffectStep);
  else QuakeScreenStep(p[0], p[1], p[2], count, a.m_nType == 53 ? 1 : 0, g_nEffectStep);
  print_text_again();
  ++g_nEffectStep;
  return 1;
}

// Zooms 54 to 61 and the slanted wipe 62: sixteen refreshes, then the picture as it stands.
int zoom(const CSceneAction& a, CBuffer* display, CBuffer* scene) {
  if (at_end()) g_nEffectStep = kZoomSteps;
  if (g_nEffectStep >= kZoomSteps) {
    FinishSpriteSlides();
    composition_everywhere();
    return finish();
  }
  if (a.m_nType == 62) SlantWipeStep(display, scene, g_nEffectStep);
  else ZoomStep(a.m_anParam[0], char(kFirstZoomCode + (a.m_nType - 54)), g_nEffectStep);
  ++g_nEffectStep;
  return 1;
}

// The turn 64: half a turn over p4 ms about (p2, p3); the sprite is gone at the end.
int rotate(const CSceneAction& a) {
  const int32_t* p = a.m_anParam;
  const int32_t duration = duration_of(p[3]);
  const int64_t elapsed = elapsed_of(p[4], duration);
  if (elapsed >= duration) {
    if (p[0] >= 0) HideSprites(p[0]);
    const CSprite* s = SpriteAt(p[0]);
    DrawSpritesOffsetStep(p[0], s ? s->m_sX : 0, s ? s->m_sY : 0, 0, 0);
    composition_everywhere();
    return finish();
  }
  g_nEffectStep = scaled(elapsed, duration, 255);
  DrawSpriteRotateStep(p[0], p[1], p[2], p[5], g_nEffectStep);
  return 1;
}

// A slide batch 65 to 67 (opaque, fading in, fading out): every side slide over p1 ms.
int slide_batch(const CSceneAction& a) {
  const int32_t duration = duration_of(a.m_anParam[0]);
  const int64_t elapsed = elapsed_of(a.m_anParam[1], duration);
  if (elapsed >= duration) {
    FinishSpriteSlides();
    composition_everywhere();
    return finish(true);
  }
  const int32_t up = scaled(elapsed, duration, 255);
  g_nEffectStep = a.m_nType == 67 ? 255 - up : up;
  DrawSpritesSlideStep(elapsed, duration, a.m_nType == 65 ? 255 : g_nEffectStep);
  return 1;
}

}  // namespace

int RunSpriteEffect(CBuffer* display, CBuffer* scene) {
  if (!g_pVsDisplay || !g_pVsCompose || !g_pVsScene || !g_pVsPrevious) return 0;
  const CSceneAction a = g_aSceneAction[0];
  const int32_t type = a.m_nType;
  if (type >= 39 && type <= 42) return slide(a);
  if (type >= 43 && type <= 47) return move(a);
  if (type >= 48 && type <= 51) return shake(a);
  if (type == 52 || type == 53 || type == 63) return quake(a);
  if (type >= 54 && type <= 62) return zoom(a, display, scene);
  if (type == 64) return rotate(a);
  if (type >= 65 && type <= kLastHeadEffect) return slide_batch(a);
  return 0;
}
