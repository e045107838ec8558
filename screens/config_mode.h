// The settings screen: two pages of radio buttons, toggles, sliders, a font chooser and a
// preview of the message window over the pages' backgrounds. Every control changes its live
// setting at once (config_apply.h); the message font and the window opacity wait until the
// screen closes. An initialise button puts every setting back to its default after the yes/no
// box (or the system box) asks.
#pragma once
#include <cstdint>

#include "screens/config_mode_table.h"
#include "screens/msg_mode.h"
#include "screens/prog_mode.h"
#include "script/system_data.h"

class CConfigMode : public IProgMode {
 public:
  // -1 when the screen did not run or ended by a close request, otherwise 0.
  int Open(const ScreenContext& ctx);

  // Maximise and Escape keep the page-0 display radio in step with the mode the main object
  // switches to.
  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnCancel() override;
  // No keyboard navigation: the arrows only wait for their release.
  void OnUp() override { WaitTwice(KEY_UP); }
  void OnDown() override { WaitTwice(KEY_DOWN); }
  void OnLeft() override { WaitTwice(KEY_LEFT); }
  void OnRight() override { WaitTwice(KEY_RIGHT); }

  // Draws a row in its state into `target` and, with `click`, performs its action; with no
  // target it only changes the row's state.
  void DrawControl(CBuffer* target, int32_t row, bool click);
  // The working settings from the live ones.
  void CopyLiveSettings();
  // The yes/no question, then the defaults: 1 when the settings were reset.
  int ConfirmReset();
  // The face and the opacity to the message window once the screen has ended.
  void ApplyTextLook();

  // A slider's knob from a value 0..100, and the value its knob stands for.
  void SetKnob(int32_t row, int32_t value);
  int32_t KnobOf(int32_t row) const;

  int32_t Hover() const { return m_nHover; }
  int32_t Page() const { return m_nPage; }
  int32_t FontIndex() const { return m_nFontIndex; }
  const ModeButton& Row(int32_t row) const { return m_aRows[row]; }
  ModeButton* Rows() { return m_aRows; }
  const SystemSettings& Working() const { return m_Work; }

  // 1 from Enter until the screen has closed; the main object reads it for the maximise command.
  int32_t m_bSettingsRunning = 0;

 private:
  // Loads the page's background and sets its controls from the working settings; false when the
  // background is missing (the screen then ends).
  bool SetUpPage(bool first);
  void DrawPage();
  void SelectRadio(int32_t row);
  void DrawGroupOf(int32_t row);
  void DrawSlider(CBuffer* target, int32_t row, bool click);
  void DrawFontName(CBuffer* target);
  void DrawPreview(CBuffer* target);
  // The action of a row that changed (radio selected, toggle flipped, slider value).
  void Act(int32_t row, int32_t value);
  // One drag step of the hovered slider from the cursor.
  void DragStep();
  // Drags the hovered slider while decide stays held; with `wait_for_move`, only once the cursor
  // has moved from where it was pressed (a click on a knob keeps its value).
  void DragWhileHeld(bool wait_for_move);
  // A click beside the knobs: the first slider of the page whose track holds the cursor.
  void ClickTrack();
  void ApplyDefaults();
  void WaitTwice(uint32_t key) {
    WaitRelease(key);
    WaitRelease(key);
  }

  ScreenContext m_Ctx;
  CBuffer m_PreviousView;
  CBuffer m_SceneView;
  CBuffer m_Background;
  CBuffer m_Chip;
  CBuffer m_WindowImage;
  ModeButton m_aRows[kConfigRows] = {};
  int32_t m_nHover = kNoButton;
  int32_t m_nPrevHover = kNoButton;
  int32_t m_nPage = 0;
  int32_t m_nFontIndex = -1;
  SystemSettings m_Work;
  CMsgMode m_MsgBox;
  int32_t m_bBoxBusy = 0;
  int32_t m_bResetting = 0;
  int32_t m_bInEscape = 0;
};
