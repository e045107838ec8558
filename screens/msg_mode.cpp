/*
 * Runs the yes/no box from saved picture to restored picture. Open keeps a copy of the display and
 * makes the buffers, Enter composes the box and fades it in, and a key handler sets the result,
 * fades back and ends the loop. m_Saved and m_Composed are the two ends of both fades, so neither
 * may change in between; hover and pressed looks are therefore drawn straight onto the display.
 */
#include "screens/msg_mode.h"

#include <algorithm>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "gfx/abm_decoder.h"
#include "gfx/blit.h"
#include "gfx/virtual_screen.h"
#include "screens/msg_mode_table.h"
#include "screens/paused_movie.h"
#include "screens/screen_sound.h"
#include "script/system_data.h"

namespace {
constexpr uint32_t kSilenceMs = 100;
constexpr int32_t kFadeAlphas[3] = {64, 128, 192};
}  // namespace

int CMsgMode::Open(int kind, const ScreenContext& ctx, IPausedMovie* movie) {
  // Keeps the index into kMsgKindTable in range: -1 becomes 0 and 9 becomes 3.
  m_nKind = std::clamp(kind, 0, kMsgKinds - 1);
  m_pMovie = movie;
  // The box keeps the picture it opened over itself; it has no back buffer.
  if (!OpenBegin(ctx, false)) return -1;
  if (!MakeSurface(&m_Saved, kVsWidth, kVsHeight, "m_SecondaryDIB")) return -1;
  // Must come before Run: Enter's fade overwrites the display, and the closing fade and the
  // restore below both read this copy.
  CopyRect32(&m_DisplayView, &m_Saved, 0, 0, kVsWidth, kVsHeight, 0, 0);
  if (!MakeSurface(&m_Composed, kVsWidth, kVsHeight, "Back DIB") ||
      !MakeSurface(&m_Scratch, kVsWidth, kVsHeight, "m_SecondaryDIB_tmp DIB") ||
      !MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Box, kMsgBoxImageWidth, kMsgBoxImageHeight, "YesNo Surface"))
    return -1;
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 18);
  Run();
  if (m_pMovie) m_pMovie->Resume();
  // A movie that plays on draws over the box's picture itself.
  if (!(m_pMovie && m_pMovie->IsRunning())) {
    // After a failed Enter or a close request the result is -1, so the display gets its picture
    // back but PaintAll presents nothing.
    CopyRect32(&m_Saved, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
    PaintAll();
  }
  StopFirstSeChannel();
  m_Font.Restore();
  ReleaseSurfaces();
  RestoreFrame(in_frame);
  m_pMovie = nullptr;
  return m_nResult;
}

void CMsgMode::Enter() {
  m_nHover = m_nPrevHover = kNoButton;
  BeginEnter();
  if (m_pMovie && m_pMovie->IsRunning()) {
    m_pMovie->Pause();
    m_pMovie->CopyFrame(&m_Composed);
    CopyRect32(&m_Composed, &m_Background, 0, 0, kVsWidth, kVsHeight, 0, 0);
  } else {
    BufTintCopy(&m_Background, 0, 0, kVsWidth, kVsHeight, &m_DisplayView, 0, 0, 0, 128);
  }
  CopyRect32(&m_Background, &m_Composed, 0, 0, kVsWidth, kVsHeight, 0, 0);
  CopyRect32(&m_Background, &m_Scratch, 0, 0, kVsWidth, kVsHeight, 0, 0);
  const MsgKind& kind = kMsgKindTable[m_nKind];
  // On failure running is 0, so Loop ends at its first pump and Open still tidies up before
  // returning -1.
  if (!LoadAbmToBuffer(kind.image, &m_Box)) return FailEnter();
  PlayClick(kind.open_sound);

  CopyRect32(&m_Background, &m_Composed, 0, 0, kVsWidth, kVsHeight, 0, 0);
  const ModeButton& box = kMsgModeRows[kMsgBoxRow];
  BlendRect32(&m_Composed, box.x, box.y, box.width, box.height, &m_Box, 0, 0);
  // No background is passed, as restoring it here would cut the button rectangles out of the box
  // just blended.
  for (int row : {kMsgYes, kMsgNo}) DrawButtonLook(&m_Composed, nullptr, &m_Box, kMsgModeRows[row], Look::kNormal);
  Crossfade(m_Saved, m_Composed);
  // The centre of Yes is (524 + 52, 386 + 24) = (576, 410). With the cursor there OnFrame finds
  // Yes hovered, so the decide key picks it.
  GlideCursorTo(ButtonCentre(kMsgModeRows[kMsgYes]));
}

void CMsgMode::Crossfade(const CBuffer& from, const CBuffer& to) {
  if (g_bEffectsOff == 0) {
    // One 256 x 256 table per alpha, so the first step reads from byte 64 * 65536 = 4194304.
    // Without the tables the steps still take their time but draw nothing.
    const uint8_t* blend = g_App.m_pQorBase ? &g_App.m_pQorBase->m_abyBlend[0][0][0] : nullptr;
    const bool went_on = FadeSteps(3, [&](int i) {
      if (!blend) return;
      // blend[a][s][d] weighs s by a: the picture faded toward comes first.
      BufBlendLut(to.m_pcPix, from.m_pcPix, m_Scratch.m_pcPix, kVsWidth * 4, kVsHeight, to.m_nPitch, from.m_nPitch,
                  m_Scratch.m_nPitch, blend + size_t(kFadeAlphas[i]) * 65536);
      CopyRect32(&m_Scratch, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
    });
    // Ctrl also cuts the steps short but gives true, so the end picture below is still drawn;
    // false means a pump ended the box.
    if (!went_on) return;
  }
  CopyRect32(&to, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
}

void CMsgMode::DrawButton(int row, bool pressed) {
  // Callers pass m_nHover unchecked, and kNoButton (255) would index past the three rows.
  if (row != kMsgYes && row != kMsgNo) return;
  const ModeButton& b = kMsgModeRows[row];
  const ModeButton& box = kMsgModeRows[kMsgBoxRow];
  CopyRect32(&m_Background, &m_DisplayView, b.x, b.y, b.width, b.height, b.x, b.y);
  // The layers are rebuilt from the bottom because looks are blended and would pile up. For Yes
  // the box's part is read at (524 - 172, 386 - 126) = (352, 260).
  BlendRect32(&m_DisplayView, b.x, b.y, b.width, b.height, &m_Box, b.x - box.x, b.y - box.y);
  const Look look = pressed ? Look::kPressed : row == m_nHover ? Look::kHover : Look::kNormal;
  DrawButtonLook(&m_DisplayView, nullptr, &m_Box, b, look);
}

void CMsgMode::OnFrame() {
  // The box row is left out, since its rectangle holds both buttons and the first hit wins. A hit
  // of 1 thus means row 2, No.
  const int32_t hit = HitTest(&kMsgModeRows[kMsgYes], 2, m_nMouseX, m_nMouseY);
  const int32_t hover = hit == kNoButton ? kNoButton : hit + kMsgYes;
  if (hover == m_nHover) return;
  m_nPrevHover = m_nHover;
  m_nHover = hover;
  DrawButton(m_nPrevHover, false);
  DrawButton(m_nHover, false);
  PaintAll();
}

bool CMsgMode::WaitForSilence() {
  uint32_t start = plat::time_ms();
  while (plat::time_ms() - start < kSilenceMs) {
    if (!Pump()) return false;
    // A busy channel restarts the count, so a sound that ends after 500 ms lets the wait finish at
    // about 600 ms.
    if (FirstSeChannelBusy()) start = plat::time_ms();
    if (KeyDown(KEY_CTRL)) break;
    // Cancel, and for the quit question the decide key, end the box at once.
    if (KeyDown(KEY_CANCEL) || (m_nKind == kMsgQuit && KeyDown(KEY_DECIDE))) {
      // The result is left alone: OnDecide set it before the wait.
      m_bRunning = 0;
      return false;
    }
  }
  return true;
}

void CMsgMode::OnDecide() {
  DrawButton(m_nHover, true);
  PaintAll();
  // WaitRelease pumps without calling OnFrame, so m_nHover is still the button that was pressed,
  // even if the cursor has left it.
  WaitRelease(KEY_DECIDE);
  if (m_nHover == kMsgYes) {
    m_nResult = 1;
    // Quitting is the one kind with a Yes sound in the table; the others silence the channel, so
    // WaitForSilence has no old sound to sit out.
    if (m_nKind == kMsgQuit) PlayClick(kMsgKindTable[m_nKind].yes_sound);
    else StopFirstSeChannel();
  } else if (m_nHover == kMsgNo) {
    m_nResult = 2;
    if (m_nKind != kMsgQuit) StopFirstSeChannel();
  } else {
    // Decide away from both buttons leaves the box open.
    WaitRelease(KEY_DECIDE);
    return;
  }
  Crossfade(m_Composed, m_Saved);
  if (!WaitForSilence()) return;
  m_bRunning = 0;
  WaitRelease(KEY_DECIDE);
}

void CMsgMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  // Cancel gives the same result as No, without the pressed look or the wait for silence.
  m_nResult = 2;
  Crossfade(m_Composed, m_Saved);
  m_bRunning = 0;
  WaitRelease(KEY_CANCEL);
}

void CMsgMode::Arrow(uint32_t key) {
  WaitRelease(key);
  // With nothing hovered any arrow goes to No. Only the cursor moves here; the next OnFrame sees
  // the new position and draws the hover.
  if (m_nHover == kNoButton) WarpCursorTo(kMsgModeRows[kMsgNo]);
  else if (key == KEY_LEFT && m_nHover == kMsgNo) WarpCursorTo(kMsgModeRows[kMsgYes]);
  else if (key == KEY_RIGHT && m_nHover == kMsgYes) WarpCursorTo(kMsgModeRows[kMsgNo]);
  WaitRelease(key);
}
