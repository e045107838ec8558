/*
 * Runs the gauge screen as three states held in m_nState: Start draws the old values, Running
 * animates towards the new ones, and Finish closes. The state also tells DrawGauge which value to
 * read, so a picture composed before the state changes differs from one composed after. m_Base
 * holds the settled picture the timeline draws from, while m_Backup serves the fades. Open owns
 * the order around this: surfaces and font before Run, then values written back and everything
 * released.
 */
#include "screens/stigma_mode.h"

#include <cstring>

#include "app/core/app_base.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/clock.h"
#include "script/script_state.h"

namespace {
// The rule mask: its thresholds, one a pixel, after a 54-byte header.
constexpr size_t kMaskHeader = 54;
constexpr size_t kMaskBytes = size_t(kVsWidth) * kVsHeight;
}  // namespace

int CStigmaMode::Open(const ScreenContext& ctx, int32_t mode) {
  if (!OpenBegin(ctx)) return -1;
  m_nMode = mode;
  ViewOf(ctx.previous, &m_PreviousView);
  if (!MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Sheet, kStigmaSheetWidth, kStigmaSheetHeight, "Chip Surface") ||
      !MakeSurface(&m_Mask, kVsWidth, kVsHeight, "Mask Surface") ||
      !MakeSurface(&m_Base, kVsWidth, kVsHeight, "Base Surface") ||
      !MakeSurface(&m_Backup, kVsWidth, kVsHeight, "Backup Surface"))
    return -1;
  // The view borrows the first 1280 x 720 bytes of m_Mask, one byte a pixel, so it is cleared once
  // the surfaces are released.
  CBuffer::InitView(&m_MaskView, kVsWidth, 8, kVsHeight, m_Mask.m_pcPix);
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 24);
  if (m_PreviousView.m_pcPix) CopyRect32(&m_PreviousView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  Run();
  // Written however the screen ended, so that what was shown counts as shown.
  WriteParams();
  m_Font.Restore();
  ReleaseSurfaces();
  m_MaskView = CBuffer{};
  FreeEffect();
  RestoreDisplay();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CStigmaMode::Enter() {
  BeginEnter();
  m_nHover = m_nPrevHover = kNoButton;
  m_nState = 0;
  ReadParams();
  // D is compared as the sum of A, B and C in mode 1, so changes that cancel, such as A up 1 and B
  // down 1, count as none.
  const bool shown = Value(kHeroDPrm) == Value(kHeroDPrmO) && Value(kHeroEPrm) == Value(kHeroEPrmO);
  if (m_nMode == 1 && shown) return FailEnter();
  // Read before LoadImages, which picks the background by this flag.
  FindScriptVar(&m_nEndFlag, kStigmaEndVar, 0);
  if (!LoadImages()) return FailEnter();
  m_nFrame = 0;
  m_wSequence = 0;
  m_wPosition = 0;
  m_bGaugeDrawn = false;
}

bool CStigmaMode::LoadImages() {
  const char* background = m_nEndFlag != 0 ? "sti_bk01.bmp" : "sti_bk00.bmp";
  if (!LoadBmpToBuffer(background, &m_Background) || !LoadAbmToBuffer("sti_cp.abm", &m_Sheet)) return false;
  // A mask shorter than a whole screen of thresholds is no mask.
  const auto mask = LoadGrpFile("k_dwn00.msk");
  if (!mask || mask->size() < kMaskHeader + kMaskBytes) return false;
  std::memcpy(m_Mask.m_pcPix, mask->data() + kMaskHeader, kMaskBytes);
  auto effect = LoadGrpFile("eff101a.abm");
  if (!effect) return false;
  FreeEffect();
  m_Effect.m_pnMmx = &g_App.m_nUseMmx;
  // Frames kept apart (kind 2) have no band of frames to add from.
  return m_Effect.DecodeAbm(std::move(*effect)) == 1 && m_Effect.m_Pix.m_pcPix &&
         m_Effect.m_nKind != ABM_FRAMES_GROUPS;
}

void CStigmaMode::FreeEffect() {
  m_Effect.FreeFrames();
  CBuffer::Release(&m_Effect.m_Pix);
  m_Effect.m_Seq.clear();
  m_Effect.m_wFrames = 0;
  m_Effect.m_nKind = 0;
}

void CStigmaMode::DrawGauge(int32_t gauge, CBuffer* target) const {
  if (gauge < 0 || gauge >= kStigmaGauges) return;
  const StigmaGauge& g = kStigmaGaugeTable[gauge];
  // While starting, the last shown value is drawn; afterwards the new one. Gauge index 3 begins at
  // row 18, so a value of 5 draws row 23.
  const int32_t value = m_anVars[m_nState == 0 ? g.shown : g.value];
  if (value < 0 || value >= g.values) return;
  DrawButtonLook(target, &m_Background, &m_Sheet, kStigmaModeRows[g.first_row + value], Look::kNormal);
}

void CStigmaMode::DrawOk(CBuffer* target, bool pressed) const {
  // A press shows only while the button is hovered.
  const Look look = m_nHover != kStigmaOkRow ? Look::kNormal : pressed ? Look::kPressed : Look::kHover;
  DrawButtonLook(target, &m_Background, &m_Sheet, kStigmaModeRows[kStigmaOkRow], look);
}

void CStigmaMode::Compose(CBuffer* target) const {
  CopyRect32(&m_Background, target, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int32_t g = 0; g < kStigmaGauges; ++g)
    if (g < 4 || m_nEndFlag != 0) DrawGauge(g, target);
  DrawOk(target, false);
}

void CStigmaMode::OnFrame() {
  if (m_nState == 0) Start();
  else if (m_nState == 1) Running();
  else Finish();
}

void CStigmaMode::Start() {
  // Modes 1 and 2 fade the shown values in at the timeline's pace; mode 0 shows them at once.
  CBuffer* picture = m_nMode != 0 ? &m_Backup : &m_DisplayView;
  // Composed while the state is still 0, so the gauges stand at their old values and the timeline
  // has something to change.
  Compose(picture);
  if (m_nMode != 0) {
    ScreenFadeIn(m_Backup, true, kStigmaTickMs);
  } else {
    PaintAll();
  }
  // The timeline copies from m_Base to wipe its light effect off the display, so it must begin as
  // the picture now shown.
  CopyRect32(picture, &m_Base, 0, 0, kVsWidth, kVsHeight, 0, 0);
  m_nState = 1;
  m_nStep = 0;
  // Taken after the fade, so the time the fade took does not count towards the first tick.
  m_dwLastStep = plat::time_ms();
}

void CStigmaMode::Finish() {
  if (m_nMode == 0) {
    // The state is 2 by now, so this draws the new values even when the timeline was cut short.
    Compose(&m_DisplayView);
    PaintAll();
  } else {
    // The fade starts from whatever is on the display, which may be a gauge halfway through its
    // change.
    CopyRect32(&m_DisplayView, &m_Backup, 0, 0, kVsWidth, kVsHeight, 0, 0);
    ScreenFadeOut(m_Backup, kStigmaTickMs);
  }
  m_bRunning = 0;
}

void CStigmaMode::OnDecide() {
  // Before step 160 a decide does nothing at all, so it cannot skip the animation.
  if (m_nStep < kStigmaOkStep) return;
  if (m_nHover == kStigmaOkRow) {
    DrawOk(&m_DisplayView, true);
    PaintAll();
    WaitRelease(KEY_DECIDE);
    m_nState = 2;
  }
  PaintAll();
  WaitRelease(KEY_DECIDE);
}

void CStigmaMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  // Unlike a decide, a cancel works at any step; the next OnFrame then runs Finish.
  m_nState = 2;
  WaitRelease(KEY_CANCEL);
}
