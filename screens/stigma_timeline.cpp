// The heroine-parameter screen's timeline: one tick whenever more than 33 ms have passed, the
// OK button's hover, and the light effect added over a heroine.
#include <algorithm>

#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "scene/trans_primitives.h"
#include "screens/stigma_mode.h"

void CStigmaMode::Running() {
  m_nHover = HitTest(&kStigmaModeRows[kStigmaOkRow], 1, m_nMouseX, m_nMouseY) != kNoButton ? kStigmaOkRow : kNoButton;
  // Until the button answers the hover is followed without drawing.
  if (m_nHover != m_nPrevHover && m_nStep >= kStigmaOkStep) {
    DrawOk(&m_DisplayView, false);
    PaintAll();
  }
  m_nPrevHover = m_nHover;
  const uint32_t now = plat::time_ms();
  if (now - m_dwLastStep <= kStigmaTickMs) return;
  m_dwLastStep = now;
  Tick();
}

void CStigmaMode::Tick() {
  if (m_nStep < kStigmaGaugeTable[0].phase) ++m_nStep;
  else if (m_nStep < kStigmaGaugeTable[3].phase) LightPhase((m_nStep - kStigmaGaugeTable[0].phase) / 30);
  else if (m_nStep < kStigmaGaugeTable[4].phase) WipeStep();
  else if (m_nStep < kStigmaOkStep) CrossFadeStep();
  else m_nStep = std::min(m_nStep + 1, kStigmaLastStep);
}

// The step stays at the phase's start while the effect plays: the phase lasts as long as the
// effect's sequence.
void CStigmaMode::LightPhase(int32_t gauge) {
  const StigmaGauge& g = kStigmaGaugeTable[gauge];
  const int32_t end = g.phase + 30;
  if (!Changed(gauge)) {
    m_nStep = end;
    return;
  }
  if (m_wPosition == 20) {
    DrawGauge(gauge, &m_Base);
    m_bGaugeDrawn = true;
  }
  CopyRect32(&m_Base, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  const bool last = PlayEffectFrame(g.effect_x, g.effect_y);
  PaintAll();
  if (!last) return;
  // An effect too short to come to position 20 still leaves the new value shown.
  if (!m_bGaugeDrawn) {
    DrawGauge(gauge, &m_Base);
    CopyRect32(&m_Base, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
    PaintAll();
  }
  m_bGaugeDrawn = false;
  m_nFrame = 0;
  m_wSequence = 0;
  m_wPosition = 0;
  m_nStep = end;
}

bool CStigmaMode::PlayEffectFrame(int32_t x, int32_t y) {
  const CBuffer* pix = &m_Effect.m_Pix;
  // A single picture counts one frame; an entry naming a frame the effect lacks shows frame 0.
  const int32_t frames = std::max<int32_t>(1, m_Effect.m_wFrames);
  const int32_t height = pix->Height() / frames;
  int32_t f = m_Effect.GetSequenceFrame(m_wSequence, m_wPosition);
  if (f < 0 || f >= frames) f = 0;
  m_nFrame = f;
  AddBlendAlpha(&m_DisplayView, x, y, pix->Width(), height, pix, 0, f * height, pix, 0, 0);
  const int32_t last = std::max<int32_t>(1, m_Effect.GetSequenceLength(m_wSequence)) - 1;
  m_wPosition = uint16_t(m_wPosition + 2);
  // Going past the last entry counts as coming to it: a sequence of even length ends too.
  const bool came = m_wPosition >= last;
  if (m_wPosition > last) m_wPosition = 0;
  return came;
}

void CStigmaMode::WipeStep() {
  if (!Changed(3)) {
    m_nStep = kStigmaGaugeTable[4].phase;
    return;
  }
  const int32_t t = m_nStep - kStigmaGaugeTable[3].phase;
  if (t == 0) {
    CopyRect32(&m_Base, &m_Backup, 0, 0, kVsWidth, kVsHeight, 0, 0);
    DrawGauge(3, &m_Base);
  } else {
    const int32_t p = std::min(512, std::max(1, 2 * (t * 512 / 30)));
    TransRuleWipe(&m_Base, &m_Backup, &m_DisplayView, &m_MaskView, float(p) / 512.0f);
    PaintAll();
  }
  ++m_nStep;
}

void CStigmaMode::CrossFadeStep() {
  if (m_nEndFlag == 0 || !Changed(4)) {
    m_nStep = kStigmaOkStep;
    return;
  }
  const int32_t t = m_nStep - kStigmaGaugeTable[4].phase;
  if (t == 0) {
    CopyRect32(&m_Base, &m_Backup, 0, 0, kVsWidth, kVsHeight, 0, 0);
    DrawGauge(4, &m_Base);
  } else {
    const int32_t p = std::min(256, std::max(1, 2 * (t * 256 / 30)));
    TransBlendOver(&m_Backup, &m_DisplayView, &m_Base, float(p) / 256.0f);
    PaintAll();
  }
  ++m_nStep;
}
