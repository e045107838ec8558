// The save and load screen: 100 slots shown ten to a page on ten pages, each row with its label,
// the date of its file and the player's comment, the hovered slot's thumbnail beside the list and
// the badge on the slot saved last. In save mode a click on a row asks for confirmation and a
// comment (typed in an edit box over the dialog) and saves the game into the slot; in load mode a
// click on a saved slot, or on the quick-save row, asks and loads it. The quick save writes the
// quick-save slot without any screen.
#pragma once
#include <string>

#include "app/core/child_edit_wnd.h"
#include "screens/prog_mode.h"
#include "screens/save_rows.h"

class CSaveMode : public IProgMode {
 public:
  // mode 0 save, 1 load. -1 when the screen did not run or ended by a close request; 0 when it
  // closed without saving or loading; in save mode the slot + 1 of the last slot saved; in load
  // mode the slot + 1 of the slot loaded, or 101 for the quick-save slot.
  int Open(const ScreenContext& ctx, int mode);
  // Once at start-up: box 100 at the comment field, box 101 at the same place of the picture as
  // display mode 1 scales it onto a desktop of the given size; both hidden. 1.
  int CreateEditWindows(HWND parent, int32_t desktop_width, int32_t desktop_height);
  // After a display-mode switch (to_box_100: the new mode is not 1), while a comment is typed:
  // the comment and its selection of all go to the new mode's box. The text comes from the box
  // that is shown, whichever mode the switch came from.
  void SwitchEditWindow(int to_box_100);
  // Slot 100 from the display's picture and no comment; SaveGame's result (0 after the capture
  // surface's box when it cannot be made).
  int QuickSave(HWND hwnd, const SurfaceDesc& display);

  int32_t OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { Arrow(KEY_UP); }
  void OnDown() override { Arrow(KEY_DOWN); }
  void OnLeft() override { Arrow(KEY_LEFT); }
  void OnRight() override { Arrow(KEY_RIGHT); }

  // What the tests look at.
  int Page() const { return m_nPage; }
  int32_t Hover() const { return m_nHover; }
  int Newest() const { return m_nNewest; }
  int32_t Editing() const { return m_bEditing; }
  const SaveRowText& Row(int i) const { return m_aRows[i]; }
  CChildEditWnd& ActiveBox();
  CChildEditWnd& Box(int id) { return id == 101 ? m_Box101 : m_Box100; }

 private:
  bool LoadImages();
  void ReadRowHeaders();
  void DrawWhole();
  void DrawRowText(int row);
  void DrawButton(int32_t row, bool pressed);
  void DrawAllRows();
  void Thumbnail(int slot, bool draw);
  void ClearThumbnail();
  void Arrow(uint32_t key);
  // A new hover: the button left and the one entered drawn again (not pressed), then painted.
  void MoveHover(int32_t hover, int32_t& current, int32_t& previous, void (CSaveMode::*draw)(int32_t, bool));
  int RowSlot(int32_t row) const { return row == 23 ? 100 : m_nPage * 10 + row; }
  int RowIndex(int32_t row) const { return row == 23 ? 10 : row; }

  // The confirmation (its own loop inside OnDecide): 1 saved or loaded, 2 declined.
  int RunConfirm();
  void DrawDialog();
  void DrawDialogButton(int32_t button, bool pressed);
  void DialogFrame();
  void DialogDecide();
  void DialogCancel();
  void DialogArrow(uint32_t key);
  int Commit();
  void PlaceEditBox();
  void CaptureInto(const CBuffer& source);
  const ModeButton& DialogRow(int32_t button) const;

  CChildEditWnd m_Box100, m_Box101;
  CBuffer m_PrevView;
  CBuffer m_Background, m_Chip, m_YesNo, m_Capture, m_Backup;
  int m_nPage = 0;
  int32_t m_nHover = kNoButton, m_nPrevHover = kNoButton;
  int m_nNewest = kNoButton;
  int m_nMode = 0;
  int32_t m_nYnHover = kNoButton, m_nYnPrevHover = kNoButton;
  int m_nOutcome = 0;
  bool m_bLoaded = false;
  SaveRowText m_aRows[11];
  int32_t m_bGoToYes = 0, m_bEditing = 0;
  // The box a comment is typed in now (100 or 101), 0 while none is shown.
  int32_t m_nShownBox = 0;
};
