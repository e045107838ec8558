// The save and load screen's confirmation over the screen, with the comment box in save mode;
// the comment boxes' creation and hand-over between display modes; the quick save.
#include <algorithm>
#include <cctype>

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/window.h"
#include "gfx/blit.h"
#include "gfx/scale.h"
#include "gfx/virtual_screen.h"
#include "platform/edit_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screens/save_mode.h"
#include "screens/save_mode_table.h"
#include "screens/screen_surface.h"
#include "script/commands.h"
#include "script/save_slot.h"

namespace {

// Indexes for DialogRow, where 0 is the dialog itself; m_nYnHover holds the same values.
constexpr int32_t kYes = 1, kNo = 2;
// The comment box's identifiers.
constexpr int32_t kBox100 = 100, kBox101 = 101;

// Equal without regard to ASCII case; the other bytes (Shift-JIS characters among them) as they are.
bool same_no_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is defined only for unsigned char values and EOF, so bytes from 0x80 up must
    // not reach it as negative chars.
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

}  // namespace

// In save mode the dialog, Yes and No are three neighbouring rows of the screen's table, starting
// at kSaveDialog; load mode has a table of its own. An index outside 0 to 2 gives the nearest of
// the three.
const ModeButton& CSaveMode::DialogRow(int32_t button) const {
  const ModeButton* rows = m_nMode == 1 ? kLoadConfirmRows : &kSaveModeRows[kSaveDialog];
  return rows[std::clamp(button, 0, 2)];
}

int CSaveMode::CreateEditWindows(HWND parent, int32_t desktop_width, int32_t desktop_height) {
  const ModeButton& f = kSaveModeRows[kSaveComment];
  m_Box100.CreateEdit(parent, f.x, f.y, f.width, f.height, kBox100);
  // Box 101 lies where display mode 1 scales the field onto the desktop.
  const int64_t W = std::max(desktop_width, 1), H = std::max(desktop_height, 1);
  // The largest 16:9 picture that fits the desktop, centred. 1280 x 1024 keeps the full width: h =
  // 720 and oy = 152. 2560 x 1080 would need h = 1440, so the height decides instead: h = 1080, w
  // = 1920 and ox = 320.
  int64_t w = W, h = W * 720 / 1280;
  if (h >= H) {
    h = H;
    w = H * 1280 / 720;
  }
  const int64_t ox = (W - w) / 2, oy = (H - h) / 2;
  m_Box101.CreateEdit(parent, int32_t(ox + w * f.x / 1280), int32_t(oy + h * f.y / 720), int32_t(w * f.width / 1280),
                      int32_t(h * f.height / 720), kBox101);
  m_Box100.Show(SW_HIDE);
  m_Box101.Show(SW_HIDE);
  m_bEditing = 0;
  m_nShownBox = 0;
  return 1;
}

// Only display mode 2 with a window present adds an offset; otherwise dx and dy stay 0 and the box
// goes back to the position just read. Box 101 is left alone, its place having been worked out
// from the desktop size at creation.
void CSaveMode::PlaceEditBox() {
  const POINT at = m_Box100.GetPosition();
  const POINT size = m_Box100.GetSize();
  int32_t dx = 0, dy = 0;
  CQorBase* q = g_App.m_pQorBase;
  if (g_nScreenMode == 2 && q && q->m_pWindow) {
    dx = q->m_pWindow->GetOffsetX();
    dy = q->m_pWindow->GetOffsetY();
  }
  m_Box100.Move(at.x + dx, at.y + dy, size.x, size.y);
}

void CSaveMode::SwitchEditWindow(int to_box_100) {
  if (!m_bEditing) return;
  PlaceEditBox();
  const int32_t target = to_box_100 ? kBox100 : kBox101;
  CChildEditWnd& to = Box(target);
  // The text comes from the box that is shown: a switch between two modes of the same box only
  // places it again.
  if (m_nShownBox != target) {
    // Any value but 101 reads box 100. The text must be taken before m_nShownBox changes, because
    // that field is the only record of which box was being typed in.
    CChildEditWnd& from = Box(m_nShownBox == kBox101 ? kBox101 : kBox100);
    const std::string text = from.GetLine(kSaveLineMax);
    from.Show(SW_HIDE);
    to.Show(SW_SHOW);
    to.SetText(text);
    m_nShownBox = target;
  }
  to.SetSel(0, to.GetLine(kSaveLineMax).size());
}

// Runs for messages that arrive while keys are polled elsewhere, so it leaves m_bGoToYes for
// DialogFrame or DialogDecide to act on. Tab gives the box the focus or takes it away; in load
// mode it can only take it away. Whatever was done here, the message still goes on to IProgMode.
int32_t CSaveMode::OnMessage(HWND hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  CChildEditWnd& box = ActiveBox();
  if (msg == WM_KEYDOWN && wParam == VK_TAB) {
    if (m_nMode == 0 && !box.HasFocus()) box.SetFocus();
    else box.KillFocus();
  } else if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
    if (box.HasFocus()) m_bGoToYes = 1;
  } else if (msg == WM_COMMAND && (wParam >> 16) == plat::EN_UPDATE) {
    // WM_COMMAND carries the control's identifier in the low word and the notification code in the
    // high word.
    const int32_t id = int32_t(wParam & 0xFFFF);
    if (id == kBox100 || id == kBox101) {
      CChildEditWnd& typed = Box(id);
      const std::string line = typed.GetLine(kSaveLineMax);
      // Longer than the field: cut to what fits, never through a character.
      if (line.size() > kSaveCommentMax) {
        typed.SetText(CutOnCharacter(line, kSaveCommentMax));
        typed.SetFocus();
      }
    }
  }
  return IProgMode::OnMessage(hwnd, msg, wParam, lParam);
}

// Returns 1 or 2 from the dialog, or 0 when Pump ends the loop before a choice was made. The
// picture is backed up before the dialog is drawn, since both DrawDialogButton and the closing
// code restore from it.
int CSaveMode::RunConfirm() {
  CopyRect32(&m_DisplayView, &m_Backup, 0, 0, kVsWidth, kVsHeight, 0, 0);
  DrawDialog();
  static constexpr struct {
    uint32_t key;
    void (CSaveMode::*handler)();
  } kKeys[] = {{KEY_DECIDE, &CSaveMode::DialogDecide}, {KEY_CANCEL, &CSaveMode::DialogCancel}};
  static constexpr uint32_t kArrows[] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
  while (Pump() && m_nOutcome == 0) {
    DialogFrame();
    POINT pt{};
    if (ActiveBox().IsComposing()) {
      // Keys that compose act on nothing else.
      for (uint32_t key : {KEY_DECIDE, KEY_CANCEL, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_CTRL}) WaitRelease(key);
    } else {
      bool acted = false;
      // At most one key acts in a pass: decide comes before cancel, and either one keeps the
      // arrows from being looked at.
      for (const auto& k : kKeys) {
        if (m_pKeys && m_pKeys->IsDown(k.key, &pt)) {
          WindowToGame(pt);
          m_nMouseX = pt.x, m_nMouseY = pt.y;
          (this->*k.handler)();
          acted = true;
          break;
        }
      }
      for (size_t i = 0; !acted && i < 4; ++i) {
        if (m_pKeys && m_pKeys->IsDown(kArrows[i], &pt)) {
          WindowToGame(pt);
          m_nMouseX = pt.x, m_nMouseY = pt.y;
          DialogArrow(kArrows[i]);
          acted = true;
        }
      }
      if (!acted && m_pKeys) {
        // Called for the point it fills in, not for its result, so that the hover follows the
        // mouse while no key is down.
        m_pKeys->IsDown(KEY_DECIDE, &pt);
        WindowToGame(pt);
        m_nMouseX = pt.x, m_nMouseY = pt.y;
      }
    }
    if (g_nScreenMode == 1) PresentScreen();
  }
  const int outcome = m_nOutcome;
  // After a successful load the display belongs to the loaded scene, so nothing of this screen may
  // be put back over it. Open hides the boxes in that case.
  if (!(m_nMode == 1 && outcome == 1)) {
    m_Box100.Show(SW_HIDE);
    m_Box101.Show(SW_HIDE);
    m_bEditing = 0;
    m_nShownBox = 0;
    CopyRect32(&m_Backup, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
    // The backup still shows the rows as they were before the save, so the texts are read again
    // and the rows redrawn with the new comment and the moved badge.
    if (outcome == 1) {
      ReadRowHeaders();
      DrawAllRows();
    }
    const ModeButton& thumb = kSaveModeRows[kSaveThumb];
    CopyRect32(&m_Capture, &m_DisplayView, thumb.x, thumb.y, thumb.width, thumb.height, 0, 0);
    PaintAll();
  }
  m_nOutcome = 0;
  return outcome;
}

void CSaveMode::DrawDialog() {
  m_bGoToYes = 0;
  m_nYnHover = m_nYnPrevHover = kNoButton;
  m_nOutcome = 0;
  const ModeButton& dialog = DialogRow(0);
  BlendRect32(&m_DisplayView, dialog.x, dialog.y, dialog.width, dialog.height, &m_YesNo, 0, 0);
  DrawButtonLook(&m_DisplayView, nullptr, &m_YesNo, DialogRow(kYes), Look::kNormal);
  DrawButtonLook(&m_DisplayView, nullptr, &m_YesNo, DialogRow(kNo), Look::kNormal);
  PaintAll();
  GlideCursorTo(ButtonCentre(DialogRow(kYes)));
  if (m_nMode == 1) return;
  Pump();
  // The dialog tracks its own buttons in m_nYnHover, so m_nHover still names the row that was
  // clicked.
  const SaveRowText& row = m_aRows[RowIndex(m_nHover)];
  std::string comment = row.comment;
  // The slot's own comment is offered for editing; an empty one, or one that merely repeats the
  // title, gives way to g_szMemo.
  if (comment.empty() || same_no_case(comment, row.title)) comment = g_szMemo;
  comment = CutOnCharacter(comment, kSaveCommentMax);
  PlaceEditBox();
  CChildEditWnd& box = ActiveBox();
  box.Show(SW_SHOW);
  // Must name the same box as ActiveBox, or SwitchEditWindow would take the text from the wrong
  // one.
  m_nShownBox = g_nScreenMode == 1 ? kBox101 : kBox100;
  m_bEditing = 1;
  box.SetText(comment);
  box.SetSel(0, comment.size());
}

// The clean picture goes back first because the dialog is blended: blending the same piece over
// itself again would change its look with each redraw. The piece is found by the button's offset
// inside the dialog. MoveHover also passes kNoButton here, which draws nothing.
void CSaveMode::DrawDialogButton(int32_t button, bool pressed) {
  if (button != kYes && button != kNo) return;
  const ModeButton& b = DialogRow(button);
  const ModeButton& dialog = DialogRow(0);
  CopyRect32(&m_Backup, &m_DisplayView, b.x, b.y, b.width, b.height, b.x, b.y);
  BlendRect32(&m_DisplayView, b.x, b.y, b.width, b.height, &m_YesNo, b.x - dialog.x, b.y - dialog.y);
  const Look look = button != m_nYnHover ? Look::kNormal : pressed ? Look::kPressed : Look::kHover;
  DrawButtonLook(&m_DisplayView, nullptr, &m_YesNo, b, look);
}

void CSaveMode::DialogFrame() {
  CChildEditWnd& box = ActiveBox();
  // Return was pressed in the comment box: the focus leaves it and the cursor goes to Yes, but
  // nothing is saved yet. Waiting for the release keeps a key still held from counting as the
  // decision.
  if (m_bGoToYes) {
    if (box.HasFocus()) box.KillFocus();
    GlideCursorTo(ButtonCentre(DialogRow(kYes)));
    m_bGoToYes = 0;
    WaitRelease(KEY_DECIDE);
  }
  int32_t hover = kNoButton;
  if (HitTest(&DialogRow(kYes), 1, m_nMouseX, m_nMouseY) == 0) hover = kYes;
  else if (HitTest(&DialogRow(kNo), 1, m_nMouseX, m_nMouseY) == 0) hover = kNo;
  MoveHover(hover, m_nYnHover, m_nYnPrevHover, &CSaveMode::DrawDialogButton);
}

void CSaveMode::DialogDecide() {
  if (ActiveBox().HasFocus()) {
    WaitRelease(KEY_DECIDE);
    // The flag can be set by a Return typed in the box. Unless Yes is already hovered, the press
    // is left to DialogFrame, which moves the cursor there; with Yes hovered it goes on as a
    // decision.
    if (m_bGoToYes) {
      if (m_nYnHover != kYes) return;
      m_bGoToYes = 0;
    }
  }
  DrawDialogButton(m_nYnHover, true);
  PaintAll();
  WaitRelease(KEY_DECIDE);
  // With neither button hovered, no outcome is set and the dialog stays open.
  if (m_nYnHover == kYes) {
    if (Commit() == 1) {
      m_nNewest = RowSlot(m_nHover);
      m_nOutcome = 1;
    } else {
      // The dialog stays; the thumbnail area shows the slot's own again when it closes.
      Thumbnail(RowSlot(m_nHover), false);
      DrawDialogButton(m_nYnHover, false);
      PaintAll();
    }
  } else if (m_nYnHover == kNo) {
    m_nOutcome = 2;
  }
  WaitRelease(KEY_DECIDE);
}

void CSaveMode::DialogCancel() {
  // While the comment has the focus, cancel does not close the dialog; the arrows below are
  // ignored in the same way.
  if (ActiveBox().HasFocus()) return;
  WaitRelease(KEY_CANCEL);
  m_nOutcome = 2;
  WaitRelease(KEY_CANCEL);
}

void CSaveMode::DialogArrow(uint32_t key) {
  if (ActiveBox().HasFocus()) return;
  WaitRelease(key);
  // The first arrow, whichever it is, lands on No. After that only right from Yes and left from No
  // move the cursor.
  if (m_nYnHover == kNoButton) WarpCursorTo(DialogRow(kNo));
  else if (m_nYnHover == kYes && key == KEY_RIGHT) WarpCursorTo(DialogRow(kNo));
  else if (m_nYnHover == kNo && key == KEY_LEFT) WarpCursorTo(DialogRow(kYes));
  WaitRelease(key);
}

// A source of 1120 x 630 is halved and one of 2240 x 1260 quartered; any other size, such as 1280
// x 720, goes through the general stretch.
void CSaveMode::CaptureInto(const CBuffer& source) {
  const int32_t sw = source.Width(), sh = source.Height();
  if (sw == kThumbWidth * 2 && sh == kThumbHeight * 2)
    BufShrink2(&m_Capture, 0, 0, kThumbWidth, kThumbHeight, &source, 0, 0);
  else if (sw == kThumbWidth * 4 && sh == kThumbHeight * 4)
    BufShrink4(&m_Capture, 0, 0, kThumbWidth, kThumbHeight, &source, 0, 0);
  else
    BufStretchBlit(&m_Capture, 0, 0, kThumbWidth, kThumbHeight, &source, 0, 0, sw, sh, 0);
}

// Returns what SaveGame or LoadGame returned; only 1 counts as success and sets m_nResult. Slot 0
// gives 1, which leaves 0 free to mean that nothing was saved or loaded.
int CSaveMode::Commit() {
  const int slot = RowSlot(m_nHover);
  if (m_nMode == 0) {
    PlayClick("aa_sys06");
    // The field holds 31 bytes; what is cut never ends in half a character.
    g_szSaveComment = CutOnCharacter(ActiveBox().GetLine(kSaveLineMax), kSaveCommentMax);
    // Taken from m_BackView because the display now shows this screen and its dialog.
    CaptureInto(m_BackView);
    const int r = SaveGame(slot, m_Capture.m_pcPix, kThumbWidth, kThumbHeight);
    // The comment is a global that SaveGame reads, so it is emptied on success and failure alike
    // and cannot end up in a later save.
    g_szSaveComment.clear();
    if (r == 1) m_nResult = slot + 1;
    return r;
  }
  // The picture from before the screen opened goes back on the display before the load; without
  // one the display stays as it is.
  if (m_PrevView.m_pcPix) CopyRect32(&m_DisplayView, &m_PrevView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  const int r = LoadGame(slot, 0);
  if (r == 1) {
    m_nResult = slot == kSaveQuickSlot ? 101 : slot + 1;
    // Tells OnDecide to end the screen and Open not to restore the display.
    m_bLoaded = true;
  }
  return r;
}

// Works without Open, so it sets up the window, the display view and a capture surface itself, and
// releases that surface whether or not the save succeeded. The display is the source here, as no
// screen covers the game.
int CSaveMode::QuickSave(HWND hwnd, const SurfaceDesc& display) {
  m_hWnd = hwnd;
  ViewOf(display, &m_DisplayView);
  if (!MakeScreenSurface(&m_Capture, kThumbWidth, kThumbHeight, "Capture Surface", hwnd)) return 0;
  g_szSaveComment.clear();
  CaptureInto(m_DisplayView);
  const int r = SaveGame(kSaveQuickSlot, m_Capture.m_pcPix, kThumbWidth, kThumbHeight);
  CBuffer::Release(&m_Capture);
  if (r == 1) m_nResult = 101;
  return r;
}
