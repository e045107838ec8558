// The CG viewer inside the gallery: a group's unlocked pictures one after another.
#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "screens/cg_mode.h"
#include "script/system_data.h"

namespace {
constexpr int32_t kScrollStep = 4;
constexpr int32_t kBlendSteps = 7;
}  // namespace

// Takes the group number stored in a list row, not an index into the items. Both ends of a range
// count: 149 gives 1 and 150 gives 0.
int32_t CCGMode::ScrollStyleOf(int32_t group) {
  const bool up = (group >= 101 && group <= 149) || (group >= 201 && group <= 218) || (group >= 301 && group <= 316) ||
                  (group >= 401 && group <= 404);
  return up ? 1 : 0;
}

// Frames are stacked in one tall buffer, so 4 frames in 2880 lines are 720 each, while a raw
// picture is one frame of the full height.
int32_t CCGMode::FrameHeight() const {
  const int32_t h = m_ViewerImage.m_Pix.Height();
  if (m_ViewerImage.m_nKind == ABM_RAW) return h;
  // A single-frame picture counts one frame.
  return h / std::max<int32_t>(1, m_ViewerImage.m_wFrames);
}

// A picture 1000 lines high scrolls from 280 to 0 in style 1 and from 0 to 280 otherwise.
// LoadVariation refuses frames lower than the screen, so neither end is negative.
int32_t CCGMode::StartY() const { return m_nScrollStyle == 1 ? FrameHeight() - kVsHeight : 0; }
int32_t CCGMode::EndY() const { return m_nScrollStyle == 1 ? 0 : FrameHeight() - kVsHeight; }

// The search starts at m_nViewerVariation itself and leaves it on the picture found, so a caller
// must step past the current one first. With rows locked, unlocked, locked, a start at 0 loads row
// 1, and a start at 2 returns false.
bool CCGMode::LoadVariation() {
  const AlbumItem& item = m_List.items[size_t(m_nViewerGroup)];
  while (m_nViewerVariation < item.rows && !m_List.rows[size_t(item.first + m_nViewerVariation)].unlocked)
    ++m_nViewerVariation;
  if (m_nViewerVariation >= item.rows) return false;
  const std::string name = m_List.rows[size_t(item.first + m_nViewerVariation)].name;
  auto file = LoadGrpFile(name + ".bmp");
  if (!file) file = LoadGrpFile(name + ".abm");
  m_ViewerImage.FreeFrames();
  m_ViewerImage.m_pnMmx = &g_App.m_nUseMmx;
  // A picture must fill the screen; frames kept apart (kind 2) have no stacked window to show.
  const bool decoded = file && m_ViewerImage.DecodeAbm(std::move(*file)) == 1 && m_ViewerImage.m_Pix.m_pcPix &&
                       m_ViewerImage.m_nKind != ABM_FRAMES_GROUPS && m_ViewerImage.m_Pix.Width() >= kVsWidth &&
                       FrameHeight() >= kVsHeight;
  if (!decoded) {
    m_ViewerImage.FreeFrames();
    FailEnter();
    return false;
  }
  m_nFrame = 0;
  m_wSequence = 0;
  m_wPosition = 0;
  return true;
}

void CCGMode::DrawWindow(int32_t y) {
  if (m_ViewerImage.m_nKind == ABM_RAW) CopyRect32(&m_ViewerImage.m_Pix, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, y);
  else ViewerDrawFrame(y);
}

// Each call also moves the sequence on by one entry, so every draw of a frame set is an animation
// step, including those made while blending in and scrolling.
void CCGMode::ViewerDrawFrame(int32_t y) {
  int32_t f = m_ViewerImage.GetSequenceFrame(0, m_wPosition);
  // An entry naming a frame the picture does not have shows frame 0.
  if (f < 0 || f >= std::max<int32_t>(1, m_ViewerImage.m_wFrames)) f = 0;
  m_nFrame = f;
  const CBuffer* pix = &m_ViewerImage.m_Pix;
  BlendBufferAlpha(&m_DisplayView, 0, 0, kVsWidth, kVsHeight, pix, 0, f * FrameHeight() + y, pix, 0, y);
  ++m_wPosition;
  // An empty sequence counts as length 1, which keeps the position at 0.
  if (m_wPosition >= std::max<int32_t>(1, m_ViewerImage.GetSequenceLength(0))) m_wPosition = 0;
}

void CCGMode::ViewerFadeOut() {
  // m_FadeSource is used because m_Compose must keep the gallery picture for the way back.
  CopyRect32(&m_DisplayView, &m_FadeSource, 0, 0, kVsWidth, kVsHeight, 0, 0);
  ScreenFadeOut(m_FadeSource, m_dwTickInterval);
}

void CCGMode::ViewerBlendIn(bool gallery) {
  const CBuffer& source = gallery ? m_Compose : m_ViewerImage.m_Pix;
  const int32_t y = gallery ? 0 : StartY();
  const uint8_t* blend = g_App.m_pQorBase ? &g_App.m_pQorBase->m_abyBlend[0][0][0] : nullptr;
  if (g_bEffectsOff == 0 && blend) {
    // The display is both an input and the output, so each step blends the picture into the result
    // of the step before. The tables are 65536 bytes each, and the seven steps use numbers 32, 64
    // and so on up to 224. The plain draw afterwards completes the change.
    const bool went_on = TimedSteps(kBlendSteps, m_dwTickInterval, [&](int i) {
      const uint8_t* window = source.m_pcPix + size_t(y) * size_t(source.m_nPitch);
      BufBlendLut(window, m_DisplayView.m_pcPix, m_DisplayView.m_pcPix, kVsWidth * 4, kVsHeight, source.m_nPitch,
                  m_DisplayView.m_nPitch, m_DisplayView.m_nPitch, blend + size_t(32 * (i + 1)) * 65536);
    });
    if (!went_on) return;
  }
  if (gallery) CopyRect32(&m_Compose, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  else DrawWindow(y);
  PaintAll();
}

void CCGMode::ViewerScroll() {
  m_nScrollY = StartY();
  const int32_t end = EndY(), step = m_nScrollStyle == 1 ? -kScrollStep : kScrollStep;
  if (g_bEffectsOff == 0) {
    for (;;) {
      if (!Pump()) return;
      const uint32_t start = plat::time_ms();
      // The clamp makes the last step land exactly on the end, which the equality test below
      // relies on: with a range of 10 lines the positions are 4, 8, 10.
      m_nScrollY = std::clamp(m_nScrollY + step, 0, FrameHeight() - kVsHeight);
      DrawWindow(m_nScrollY);
      PaintAll();
      while (plat::time_ms() - start < m_dwTickInterval)
        if (!Pump()) return;
      KeyDown(KEY_DECIDE);
      if (m_nScrollY == end || KeyDown(KEY_CTRL)) break;
    }
  }
  m_nScrollY = end;
  DrawWindow(end);
  PaintAll();
}

void CCGMode::ViewerTick() {
  const uint32_t now = plat::time_ms();
  if (now - m_dwLastTick < m_dwTickInterval) return;
  m_dwLastTick = now;
  // The scroll has finished by now, so the window rests at its end position and only the animation
  // moves.
  DrawWindow(EndY());
  PaintAll();
}

void CCGMode::ViewerDecide() {
  PaintAll();
  WaitRelease(KEY_DECIDE);
  ++m_nViewerVariation;
  // False covers both the end of the group and a failed load, and both lead back to the gallery
  // picture.
  if (!LoadVariation()) {
    ViewerFadeOut();
    ViewerBlendIn(true);
    m_nViewerExit = 2;
    return;
  }
  ViewerBlendIn(false);
  ViewerScroll();
  WaitRelease(KEY_DECIDE);
}

void CCGMode::ViewerCancel() {
  WaitRelease(KEY_CANCEL);
  ViewerFadeOut();
  ViewerBlendIn(true);
  m_nViewerExit = 2;
  WaitRelease(KEY_CANCEL);
}

// Returns 2 after a cancel, the end of the group or a row with nothing to show, and 0 when a pump
// ended the loop first.
int32_t CCGMode::OpenViewer(int32_t row) {
  // Saves the gallery picture that ViewerBlendIn(true) and the closing copy put back.
  CopyRect32(&m_DisplayView, &m_Compose, 0, 0, kVsWidth, kVsHeight, 0, 0);
  m_nViewerVariation = 0;
  m_nViewerExit = 0;
  // Nine thumbnails make a page, so the fourth slot of page 2 is item 21. The range test must come
  // before LoadVariation, which indexes the list with this value.
  m_nViewerGroup = 9 * m_nPage + row - kAlbumFirstSlot;
  if (m_nViewerGroup < 0 || m_nViewerGroup >= int32_t(m_List.items.size()) || !LoadVariation()) {
    m_nViewerExit = 2;
  } else {
    ViewerFadeOut();
    // Must be set before the blend and the scroll, because StartY and EndY read it.
    m_nScrollStyle = ScrollStyleOf(m_List.rows[size_t(m_List.items[size_t(m_nViewerGroup)].first)].group);
    ViewerBlendIn(false);
    ViewerScroll();
    Pump();
    m_dwLastTick = plat::time_ms();
    // The viewer's own loop: no sound fades tick meanwhile.
    while (Pump() && m_nViewerExit == 0) {
      ViewerTick();
      POINT pt{};
      const bool decide = m_pKeys && m_pKeys->IsDown(KEY_DECIDE, &pt);
      const bool cancel = !decide && m_pKeys && m_pKeys->IsDown(KEY_CANCEL, &pt);
      if (decide) ViewerDecide();
      else if (cancel) ViewerCancel();
      WindowToGame(pt);
      m_nMouseX = pt.x;
      m_nMouseY = pt.y;
      if (m_bPresent == 1) PresentScreen();
    }
  }
  CopyRect32(&m_Compose, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  m_nScrollStyle = 0;
  ComputeFlags();
  DrawAllRows();
  PaintAll();
  return m_nViewerExit;
}
