// The heroine-parameter screen: five gauges over a background, each one that changed since it
// was last shown brought up to its new value in turn on a timeline of 33-ms ticks (the first
// three under an animated light, the fourth wiped in with a rule mask, the fifth cross-faded),
// then an OK button. The values come from integer variables of the script's root list; closing
// writes them back with the copies that mark them as shown, so the next opening animates only
// what changed since.
#pragma once
#include <cstdint>

#include "gfx/cell_image.h"
#include "screens/prog_mode.h"
#include "screens/stigma_mode_table.h"

class CStigmaMode : public IProgMode {
 public:
  // Mode 0 shows the stored values; modes 1 and 2 compute them from their parts (mode 1 shows
  // nothing when gauges 4 and 5 did not change). 0 after the screen ran; -1 when nothing changed
  // in mode 1, a surface or an image is missing, or the window went.
  int Open(const ScreenContext& ctx, int32_t mode);

  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { WaitRelease(KEY_UP); }
  void OnDown() override { WaitRelease(KEY_DOWN); }
  void OnLeft() override { WaitRelease(KEY_LEFT); }
  void OnRight() override { WaitRelease(KEY_RIGHT); }

  // Every variable from the root list (a missing one, or one that is not an integer, reads 0);
  // in modes 1 and 2 the gauges computed from their parts.
  void ReadParams();
  // Each gauge's value and shown copy to its variables, where they exist as integers.
  void WriteParams() const;
  // The gauge's row for the value of the state (the shown value while starting, the new one
  // after), over the background; nothing for a value outside the gauge's range.
  void DrawGauge(int32_t gauge, CBuffer* target) const;

  int32_t Step() const { return m_nStep; }
  int32_t State() const { return m_nState; }
  int32_t Hover() const { return m_nHover; }
  int32_t Value(StigmaVar v) const { return m_anVars[v]; }
  bool Changed(int32_t gauge) const;

 private:
  // The four pictures; false when one is missing or cannot be used.
  bool LoadImages();
  void FreeEffect();
  // The background, the gauges (gauge 5 only at the game's end) and the OK button.
  void Compose(CBuffer* target) const;
  void DrawOk(CBuffer* target, bool pressed) const;
  void Start();
  void Running();
  void Finish();
  // One timeline tick.
  void Tick();
  void LightPhase(int32_t gauge);
  void WipeStep();
  void CrossFadeStep();
  // The effect's frame at the sequence position added onto the display; the position moves on
  // by two. True when it came to (or went past) the sequence's last entry.
  bool PlayEffectFrame(int32_t x, int32_t y);

  CBuffer m_PreviousView;
  CBuffer m_Background;
  CBuffer m_Sheet;
  CBuffer m_Mask;      // its first 1280 x 720 bytes hold the rule mask
  CBuffer m_MaskView;  // those bytes as an 8-bit plane
  CBuffer m_Base;      // the screen's current picture
  CBuffer m_Backup;    // the old picture during a wipe or a cross-fade
  CCellImage m_Effect;
  int32_t m_nHover = kNoButton;
  int32_t m_nPrevHover = kNoButton;
  int32_t m_nEndFlag = 0;
  uint32_t m_dwLastStep = 0;
  int32_t m_nStep = 0;
  int32_t m_nState = 0;  // 0 starting, 1 the timeline, 2 ending
  int32_t m_nMode = 0;
  int32_t m_anVars[kStigmaVars] = {};
  int32_t m_nFrame = 0;
  uint16_t m_wSequence = 0;
  uint16_t m_wPosition = 0;
  // Whether the light's phase has drawn its gauge's new value yet.
  bool m_bGaugeDrawn = false;
};
