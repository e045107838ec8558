/*
 * Runs the gallery from the previous picture's fade-out to its return, on top of the list, page
 * and button handling of the base class. m_Compose is the shared work surface: Leave fades from
 * it, and the viewer keeps the gallery picture there while it covers the screen.
 */
#include "screens/cg_mode.h"

#include "gfx/virtual_screen.h"

int CCGMode::Open(const ScreenContext& ctx) {
  int32_t in_frame = 0;
  m_nCategory = 0;
  if (!OpenGallery(ctx, &in_frame)) return -1;
  Run();
  CloseGallery();
  m_ViewerImage.FreeFrames();
  if (m_PrevView.m_pcPix) CopyRect32(&m_PrevView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  RestoreFrame(in_frame);
  return m_nResult;
}

void CCGMode::Enter() {
  BeginEnter();
  m_nHover = m_nPrevHover = kNoButton;
  if (!LoadList()) return FailEnter();
  m_nPage = 0;
  ComputeFlags();
  if (!LoadFixedImages()) return FailEnter();
  // The viewer's fade first copies the display, so it takes whatever is on the screen at entry to
  // black.
  ViewerFadeOut();
  FadeInPage();
}

void CCGMode::Leave() {
  CopyRect32(&m_DisplayView, &m_Compose, 0, 0, kVsWidth, kVsHeight, 0, 0);
  ScreenFadeOut(m_Compose);
  // The closing copies the previous picture in whole.
  if (m_PrevView.m_pcPix) ScreenFadeIn(m_PrevView, false);
  m_bRunning = 0;
}

void CCGMode::OnReturn() { Leave(); }

void CCGMode::OnThumbnail(int32_t row) {
  // The gallery waits under the viewer as it looks unpressed.
  DrawButton(row, nullptr, false);
  PaintAll();
  OpenViewer(row);
}

void CCGMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  Leave();
  WaitRelease(KEY_CANCEL);
}
