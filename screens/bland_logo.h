// The brand logo shown once before the game's first frame: "ld_logo.bmp" fades in, the logo
// sound plays, the logo stays while it plays and a second longer and fades out; "ld_logo2.bmp"
// fades in, stays a second and fades out. Decide shortens it once the sound has ended, cancel
// ends it at once, Ctrl skips through it. The display is left black (or, after cancel, as the
// cut left it) for the game to draw over.
#pragma once
#include "screens/prog_mode.h"

class CBlandLogo : public IProgMode {
 public:
  // 0 after the logos, -1 when an image is missing or the surface cannot be made.
  int Open(const ScreenContext& ctx);

  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnSkip() override;

 private:
  // The logo's own fades: 31 steps of 8 in, 15 steps of 16 out, whatever the effects setting;
  // Ctrl leaves the steps, cancel ends the screen. False when a pump ended the screen.
  bool LogoFadeIn();
  bool LogoFadeOut();
  // Holds the picture until `ms` have passed since the logo sound last played; false when the
  // hold ended the screen (cancel, or a pump), true when it passed or Ctrl cut it.
  bool Hold(uint32_t ms, bool while_sound);

  CBuffer m_Logo;
};
