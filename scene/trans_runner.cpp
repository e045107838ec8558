/*
 * Draws one frame of the scene action in slot 0 of g_aSceneAction per call and, once its time or
 * line count is used up, settles the screens and lets the script go on. StepTransition checks the
 * buffers and hands over to step_frame, which picks the effect by type number. Timed types take
 * their count from the clock, so a late call jumps ahead, while the blinds and stripes (9 to 16)
 * move one step a call. The static counters, last radius and last shrink rectangle carry state
 * from frame to frame; the end paths and ResetTransitionRunner set them back.
 */
#include "scene/trans_runner.h"

#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "gfx/buffer.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/action_queue.h"
#include "scene/choice.h"
#include "scene/msg_window.h"
#include "scene/sprite.h"
#include "scene/sprite_draw.h"
#include "scene/tone_filter.h"
#include "scene/trans_primitives.h"
#include "scene/trans_progress.h"
#include "scene/typewriter.h"
#include "scene/wait_state.h"
#include "scene/weather.h"
#include "script/commands.h"
#include "script/script_state.h"
#include "script/system_data.h"

// The last count a timed frame drew, and 256 again after the end. The types that count to 512 can
// store 256 or more while still running.
int32_t g_nTransProgress = 256;

namespace {

constexpr int32_t kTextAction = 75;
int32_t g_nBlindCounter = 0;
int32_t g_nStripeCounter = -12;
int32_t g_nLastRadius = 0;
ZoomRect g_LastShrink;
bool g_bHaveShrink = false;

CBuffer compose_view() {
  CBuffer v;
  if (g_pVsCompose) VsView(g_pVsCompose, &v);
  return v;
}

void copy_whole(const CBuffer* src, CBuffer* dst) { CopyRect32(src, dst, 0, 0, 1280, 720, 0, 0); }

// The script goes on once the transition is over.
void finish(bool pop = true) {
  g_nTransProgress = 256;
  ResumeWait();
  if (pop) PopSceneAction();
  CmdSaveEnable();
  CmdLoadEnable();
  g_bFrameGate = 0;
}

// The new picture in every screen.
void scene_everywhere(CBuffer* display, CBuffer* previous, CBuffer* scene) {
  // The composition of the new picture holds the weather over it: the scene would take it away.
  CBuffer compose = compose_view();
  if (IsLayerActive() == 0) copy_whole(scene, &compose);
  copy_whole(scene, previous);
  copy_whole(scene, display);
}

// The common end: the new picture in every screen, and the script goes on.
void common_end(CBuffer* display, CBuffer* previous, CBuffer* scene) {
  scene_everywhere(display, previous, scene);
  finish();
}

// The end of the types that leave the old picture distorted on the display.
void end_on_display(CBuffer* display, CBuffer* previous) {
  // The source is the display here, not the new picture, so the distorted image becomes the old
  // picture of whatever follows. The composition is not touched.
  copy_whole(display, previous);
  if (CQorBase* q = g_App.m_pQorBase) q->m_bFillPending = 1;
  finish();
}

void copy_column(const CBuffer* src, CBuffer* dst, int32_t x) {
  if (x >= 0 && x < 1280) CopyRect32(src, dst, x, 0, 1, 720, x, 0);
}
void copy_row(const CBuffer* src, CBuffer* dst, int32_t y) {
  if (y >= 0 && y < 720) CopyRect32(src, dst, 0, y, 1280, 1, 0, y);
}

// The end of the cross-fade after a game was loaded: the saved wait state and page come back,
// and the text goes on typing unless a choice is waiting.
void end_after_load(CBuffer* display, CBuffer* previous, CBuffer* scene) {
  // Taken by value, so parameters 6 and 7 do not depend on what the calls below do to the queue.
  // This end bypasses finish(): the wait state comes from parameter 6 instead of ResumeWait().
  const CSceneAction a = g_aSceneAction[0];
  scene_everywhere(display, previous, scene);
  g_nTransProgress = 256;
  g_nPendState = static_cast<uint32_t>(a.m_anParam[6]);
  GlideCursorIfChoosing();
  g_bTextInline = a.m_anParam[7];
  CMsgWindow* w = CurrentMsgWindow();
  if (w && !g_pszPageText.empty()) {
    w->m_cState = kWndShown;
    PrintWindowText(nullptr, 1);
  }
  PopSceneAction();
  if (g_nPendState != PND_SLCT)
    SetSceneAction(kTextAction, g_nCurMsgWindow);
  else if (w)
    DrawChoiceList(w, kScrCompose, 1);
}

// When true, timed() returns its full scale and the line-stepped types fail their loop test, so
// the next step goes straight to the end picture.
bool finishing_now() { return IsSkipping() || g_bEffectsOff != 0; }

}  // namespace

CSprite* RuleMaskSprite() {
  static CSprite mask;
  return &mask;
}

// The end paths reset only what their own type used, so a transition dropped midway needs this
// before the next one starts. g_LastShrink may stay stale because it is read only while
// g_bHaveShrink is set.
void ResetTransitionRunner() {
  g_nTransProgress = 256;
  g_nBlindCounter = 0;
  g_nStripeCounter = -12;
  g_nLastRadius = 0;
  g_bHaveShrink = false;
}

void InstallTransitionRunner() { g_pfnStepTransition = &StepTransition; }

namespace {

int step_frame(CBuffer* display, CBuffer* previous, CBuffer* scene) {
  // A reference into the queue: parameters must be read before finish() pops the action. The type
  // below is a copy.
  CSceneAction& a = g_aSceneAction[0];
  const int32_t type = a.m_nType;
  const uint32_t now = plat::time_ms();
  const bool at_end = finishing_now();
  // Scale 512 selects the two-phase count, which ends at half the duration: with 1000 ms it stands
  // at 256 after 250 ms and at 512 after 500 ms. Parameter 4 is the duration and parameter 5 the
  // start tick.
  auto timed = [&](int32_t scale) {
    if (at_end) return scale;
    return scale == 512 ? TransTwoPhaseProgress(now, static_cast<uint32_t>(a.m_anParam[5]), a.m_anParam[4])
                        : TransProgress(now, static_cast<uint32_t>(a.m_anParam[5]), a.m_anParam[4]);
  };

  switch (type) {
    case 1:
    case 2: {
      // The window clear: the current window starts a new page, and the text starts again.
      ClearMsgWindowForAction();
      PopSceneAction();
      g_pszPageText.clear();
      // Both pointers are borrowed from g_pszLineBuf and hold only until that string is modified.
      g_RootContext.m_pszText = g_RootContext.m_pszCursor = g_pszLineBuf.c_str();
      g_bFrameGate = 0;
      // A pending log state survives the clear; every other state drops to 0.
      g_nPendState = g_nPendState == PND_LOG ? PND_LOG : 0;
      return 0;
    }
    case 5: {
      CBuffer compose = compose_view();
      copy_whole(&compose, previous);
      copy_whole(&compose, display);
      // The copy took a shown window off the display: its frame and page come back at once.
      const CMsgWindow* w = CurrentMsgWindow();
      if (w && w->m_cState == kWndShown) PrintWindowText(nullptr, 0);
      finish();
      return 1;
    }
    case 6: {
      int32_t p = timed(256);
      if (p < 256) {
        TransBlendOver(previous, display, scene, std::clamp(p, 1, 255) / 256.0f);
        g_nTransProgress = p;
        return 1;
      }
      common_end(display, previous, scene);
      return 1;
    }
    case 7: {
      int32_t p = timed(512);
      if (p < 512) {
        CBuffer mask;
        CSprite* m = RuleMaskSprite();
        // An empty mask or one of another width leaves the view without pixels, and the null
        // passed below turns the wipe into a plain cross-fade.
        if (!m->m_Pixels.empty() && m->m_sWidth == 1280)
          CBuffer::InitView(&mask, 1280, 8, -720, m->m_Pixels.data());
        TransRuleWipe(scene, previous, display, mask.m_pcPix ? &mask : nullptr, std::max(p, 1) / 512.0f);
        g_nTransProgress = p;
        return 1;
      }
      g_nBlindCounter = 0;
      common_end(display, previous, scene);
      return 1;
    }
    case 9:
    case 10:
    case 11:
    case 12: {
      // For types 9 to 16 parameter 4 is the spacing of the lines, not a duration.
      const int32_t n = a.m_anParam[4] > 0 ? a.m_anParam[4] : 12;
      if (!at_end && g_nBlindCounter < n) {
        const int32_t c = g_nBlindCounter;
        const bool columns = type == 9 || type == 10;
        const int32_t first = (type == 9 || type == 11) ? c : n - c;
        const int32_t limit = columns ? 1280 : 720;
        for (int32_t i = first; i < limit; i += n) columns ? copy_column(scene, display, i) : copy_row(scene, display, i);
        ++g_nBlindCounter;
        return 1;
      }
      g_nBlindCounter = 0;
      common_end(display, previous, scene);
      return 1;
    }
    case 13:
    case 14:
    case 15:
    case 16: {
      const int32_t n = a.m_anParam[4] > 0 ? a.m_anParam[4] : 12;
      const bool columns = type == 13 || type == 14;
      const int32_t limit = columns ? 1280 : 720;
      if (!at_end && int64_t(n) * g_nStripeCounter < limit) {
        const int32_t c = g_nStripeCounter;
        for (int32_t i = 0; i <= n + c - 1; ++i) {
          int64_t pos = (type == 13 || type == 15) ? int64_t(c) + int64_t(n) * i : int64_t(limit) - c - int64_t(n) * i;
          if (pos < 0 || pos >= limit) continue;
          columns ? copy_column(scene, display, int32_t(pos)) : copy_row(scene, display, int32_t(pos));
        }
        ++g_nStripeCounter;
        return 1;
      }
      g_nStripeCounter = -12;
      common_end(display, previous, scene);
      return 1;
    }
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22: {
      int32_t p = timed(256);
      if (p < 256) {
        // The lower bound keeps 255.0 / p finite for types 18 and 22, and starts 17 and 21 at
        // exactly 1.0. For type 17, p = 128 zooms by about 1.99 and p = 255 by 255.
        p = std::clamp(p, 1, 255);
        switch (type) {
          case 17: BufZoomCentre(previous, display, 255.0 / (256 - p), nullptr, 1); break;
          case 18: BufZoomCentre(scene, display, 255.0 / p, nullptr, 1); break;
          case 19: {
            // The old picture shrinks about the centre, so only last frame's rectangle has to be
            // restored from the new picture. The first frame has no rectangle yet and lays down
            // the whole new picture.
            if (!g_bHaveShrink)
              copy_whole(scene, display);
            else
              CopyRect32(scene, display, g_LastShrink.x, g_LastShrink.y, g_LastShrink.w, g_LastShrink.h,
                         g_LastShrink.x, g_LastShrink.y);
            ZoomRect r;
            BufZoomCentre(previous, display, (255 - p) / 255.0, &r, 1);
            g_LastShrink = r;
            g_bHaveShrink = true;
            break;
          }
          case 20: BufZoomCentre(scene, display, p / 255.0, nullptr, 1); break;
          case 21: BufRotateZoomCentre(display, previous, 255.0 / (256 - p), p * 360.0 / 255); break;
          case 22: BufRotateZoomCentre(display, scene, 255.0 / p, p * 360.0 / 255); break;
        }
        g_nTransProgress = p;
        return 1;
      }
      switch (type) {
        case 17:
          // Drawn at full strength again because a skip or a late call can arrive here from any
          // earlier count.
          BufZoomCentre(previous, display, 255.0, nullptr, 1);
          end_on_display(display, previous);
          break;
        case 19:
          g_bHaveShrink = false;
          end_on_display(display, previous);
          break;
        case 21:
          BufRotateZoomCentre(display, previous, 255.0, 360.0);
          end_on_display(display, previous);
          break;
        default:
          common_end(display, previous, scene);
      }
      return 1;
    }
    case 23:
    case 24: {
      int32_t p = timed(256);
      if (p < 256) {
        p = std::clamp(p, 1, 255);
        if (type == 23) {
          // 734 is the distance from the centre (640, 360) to a corner, rounded down. The radius
          // falls from 731 at p = 1 to 0 at p = 255.
          const int32_t r = (255 - p) * 734 / 255;
          // TransCircleWipe leaves rows outside the disc alone, so a disc shrinking from 300 to
          // 290 would leave the old picture in the rows it no longer reaches. The square around
          // the last disc is therefore restored first. The growing disc of type 24 needs no such
          // repair.
          if (g_nLastRadius != 0 && 2 * r < 1281) {
            const int32_t rp = g_nLastRadius;
            CopyRect32(scene, display, 640 - rp, 360 - rp, 2 * rp + 1, 2 * rp + 1, 640 - rp, 360 - rp);
          }
          TransCircleWipe(r, display, previous, scene);
          g_nLastRadius = r;
        } else {
          TransCircleWipe(p * 734 / 255, display, scene, previous);
        }
        g_nTransProgress = p;
        return 1;
      }
      g_nLastRadius = 0;
      common_end(display, previous, scene);
      return 1;
    }
    case 25:
    case 26:
    case 27:
    case 28:
    case 31:
    case 37: {
      int32_t p = timed(256);
      if (p < 256) {
        p = std::clamp(p, 1, 255);
        switch (type) {
          case 25: TransQuadClockWipe(display, scene, previous, p / 256.0f); break;
          case 26: TransClockWipe(display, scene, previous, p / 255.0f); break;
          case 27: TransSplitV(scene, display, previous, p / 255.0f); break;
          case 28: TransSplitH(scene, display, previous, p / 255.0f); break;
          case 31: TransPatternDissolve(display, scene, previous, p / 256.0f); break;
          case 37:
            // The discs move and shrink, so the background is laid down afresh each frame;
            // otherwise their earlier positions would stay visible.
            copy_whole(scene, display);
            TransMultiCircleWipe(display, previous, p / 256.0f);
            break;
        }
        g_nTransProgress = p;
        return 1;
      }
      common_end(display, previous, scene);
      return 1;
    }
    case 29:
    case 30:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36: {
      int32_t p = timed(512);
      if (p < 512) {
        bool on_new = false;
        // The amount rises on the old picture and falls on the new one: p = 128 gives 0.5 on the
        // old, 256 gives 1.0 on the new, 384 gives 0.5 on the new. The pictures thus change over
        // at the strongest distortion.
        float x = TwoPhaseAmount(std::max(p, 1), &on_new);
        const CBuffer* pic = on_new ? scene : previous;
        switch (type) {
          case 29: TransMosaic(display, pic, x); break;
          case 30: TransBlurSmear(display, pic, x); break;
          case 32: TransWave(display, pic, x); break;
          case 33: TransSqueezeV(display, pic, x); break;
          case 34: TransSqueezeH(pic, display, x); break;
          case 35: TransRandomSmearV(pic, display, x); break;
          case 36: TransRandomSmearH(display, pic, x); break;
        }
        g_nTransProgress = p;
        return 1;
      }
      common_end(display, previous, scene);
      return 1;
    }
    case 71:
    case 72:
    case 73:
    case 74: {
      // The fades keep their duration in p1 and their start in p2.
      const int32_t duration = a.m_anParam[0] > 0 ? a.m_anParam[0] : 1000;
      int32_t p = at_end ? 256 : TransProgress(now, static_cast<uint32_t>(a.m_anParam[1]), duration);
      CBuffer compose = compose_view();
      const bool towards = type == 71 || type == 73;
      const int32_t sign = type <= 72 ? -1 : 1;
      // Types 71 and 73 move towards black and white, 72 and 74 come back from them. At p = 64
      // type 72 tints by -192. Each frame tints from the composition, not from the display, so the
      // tints do not add up.
      const int32_t amount = towards ? p : 256 - p;
      if (p < 256 && (towards || amount >= 1)) {
        RECT all{0, 0, 1280, 720};
        TintRect(all, display->m_pcPix, compose.m_pcPix, sign * amount, sign * amount, sign * amount);
        g_nTransProgress = p;
        return 1;
      }
      if (towards) {
        // The composition itself takes the solid colour, so the copies below and later reads of it
        // agree with the last frame of the fade.
        VsFill(g_pVsCompose, type == 71 ? 0x000000 : 0xFFFFFF);
        compose = compose_view();
        if (CQorBase* q = g_App.m_pQorBase) q->m_nTransitionMark = type == 71 ? 1 : 2;
      }
      copy_whole(&compose, previous);
      copy_whole(&compose, display);
      finish();
      return 1;
    }
    case 80: {
      int32_t p = timed(256);
      if (p < 256) {
        TransBlendOver(previous, display, scene, std::clamp(p, 1, 255) / 256.0f);
        g_nTransProgress = p;
        return 1;
      }
      end_after_load(display, previous, scene);
      return 1;
    }
    // An unknown type is neither drawn nor popped.
    default:
      return 0;
  }
}

}  // namespace

int StepTransition(CBuffer* display, CBuffer* previous, CBuffer* scene) {
  if (!display || !previous || !scene || !display->m_pcPix) return 0;
  // Read before the step, because an ending frame pops the action and slot 0 may then hold
  // something else.
  const int32_t type = g_aSceneAction[0].m_nType;
  const int drew = step_frame(display, previous, scene);
  // The weather goes on over every frame of a transition and over its end picture (the fades
  // tint a composition that holds it, the cut copies one).
  if (drew && ((type >= 6 && type <= 37) || type == 80) && g_pfnDrawPixLayer) g_pfnDrawPixLayer(g_pVsDisplay, 1);
  return drew;
}
