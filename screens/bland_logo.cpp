/*
 * Fades in and holds two full-screen pictures one after the other inside Enter, which does not
 * return until the second has been held or a step was cut short. OnFrame then waits for the first
 * sound-effect channel to fall idle and calls OnDecide, which fades the last picture out and
 * clears m_bRunning. Both pictures pass through the one surface m_Logo, so the second can be
 * loaded only after the first has faded out.
 */
#include "screens/bland_logo.h"

#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "scene/random.h"
#include "screens/screen_sound.h"

namespace {
constexpr uint32_t kHoldMs = 1000;
}  // namespace

int CBlandLogo::Open(const ScreenContext& ctx) {
  if (!OpenBegin(ctx)) return -1;
  if (!MakeSurface(&m_Logo, kVsWidth, kVsHeight, "Back Surface")) return -1;
  // The whole description is the logo's own, not the message font's.
  LOGFONTA lf;
  lf.lfWeight = 400;
  lf.lfCharSet = 128;
  m_Font.Select(m_Screen.dc, 24, &lf);
  Run();
  StopFirstSeChannel();
  m_Font.Restore();
  ReleaseSurfaces();
  return m_nResult;
}

bool CBlandLogo::LogoFadeIn() {
  // The level climbs from 8 to 248 over the 31 steps, so the plain copy after the fade is what
  // puts up the picture unscaled.
  if (!FadeSteps(31, [&](int i) { MultiplyToDisplay(m_Logo, 8 + 8 * i); }, true)) return false;
  CopyRect32(&m_Logo, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  PaintAll();
  return true;
}

bool CBlandLogo::LogoFadeOut() {
  // Takes the picture to fade from the display itself, overwriting whatever m_Logo held.
  CopyRect32(&m_DisplayView, &m_Logo, 0, 0, kVsWidth, kVsHeight, 0, 0);
  if (!FadeSteps(15, [&](int i) { MultiplyToDisplay(m_Logo, 240 - 16 * i); }, true)) return false;
  BlackDisplay();
  return true;
}

bool CBlandLogo::Hold(uint32_t ms, bool while_sound) {
  uint32_t start = plat::time_ms();
  while (plat::time_ms() - start < ms) {
    if (!Pump()) return false;
    if (KeyDown(KEY_CTRL)) return true;
    if (KeyDown(KEY_CANCEL)) {
      m_bRunning = 0;
      return false;
    }
    // The clock restarts on each pass while the channel is busy: a sound of 2500 ms with `ms` at
    // 1000 holds the picture for about 3500 ms.
    if (while_sound && FirstSeChannelBusy()) start = plat::time_ms();
  }
  return true;
}

void CBlandLogo::Enter() {
  BeginEnter();
  if (!LoadBmpToBuffer("ld_logo.bmp", &m_Logo)) return FailEnter();
  if (!LogoFadeIn()) return;
  EngineSrand(plat::time_ms());
  EngineRand();
  PlayClick("aa_sys00");
  if (!Hold(kHoldMs, true)) return;
  if (!LogoFadeOut()) return;
  if (!LoadBmpToBuffer("ld_logo2.bmp", &m_Logo)) return FailEnter();
  if (!LogoFadeIn()) return;
  // The last fade-out comes from OnFrame once the logo sound has ended.
  Hold(kHoldMs, false);
}

void CBlandLogo::OnFrame() {
  if (!FirstSeChannelBusy()) OnDecide();
  if (KeyDown(KEY_CANCEL)) {
    StopFirstSeChannel();
    m_bRunning = 0;
  }
}

void CBlandLogo::OnDecide() {
  WaitRelease(KEY_DECIDE);
  StopFirstSeChannel();
  // The result is not needed, since the screen ends whether the fade ran through or was cut.
  LogoFadeOut();
  m_bRunning = 0;
  WaitRelease(KEY_DECIDE);
}

void CBlandLogo::OnSkip() {
  StopFirstSeChannel();
  LogoFadeOut();
  m_bRunning = 0;
}
