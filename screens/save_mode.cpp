/*
 * Runs the save and load screen from its opening to its result. Open prepares the surfaces and
 * hands over to Run; Enter draws the first picture, OnFrame turns the mouse position into a hover,
 * and OnDecide asks for confirmation, turns the page or ends the loop by clearing m_bRunning. The
 * page and the hovered row together give the slot, so the row texts must be read again whenever
 * the page changes. Arrow keys only move the cursor, and the hover follows from that. m_bLoaded
 * decides at the end whether the old display comes back.
 */
#include "screens/save_mode.h"

#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/anti_font.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "screens/save_mode_table.h"
#include "screens/screen_sound.h"
#include "script/save_slot.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

// Follows g_nScreenMode at the moment of the call, so after a display-mode switch it can differ
// from m_nShownBox until SwitchEditWindow has run.
CChildEditWnd& CSaveMode::ActiveBox() { return g_nScreenMode == 1 ? m_Box101 : m_Box100; }

int CSaveMode::Open(const ScreenContext& ctx, int mode) {
  // Any mode other than 1 is a save.
  m_nMode = mode == 1 ? 1 : 0;
  m_bLoaded = false;
  if (!OpenBegin(ctx)) return -1;
  if (m_nMode == 1) ViewOf(ctx.previous, &m_PrevView);
  else m_PrevView = CBuffer{};
  if (!MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Chip, kSaveChipWidth, kSaveChipHeight, "Chip Surface") ||
      !MakeSurface(&m_YesNo, kSaveYesNoWidth, kSaveYesNoHeight, "YesNo Surface") ||
      !MakeSurface(&m_Capture, kThumbWidth, kThumbHeight, "Capture Surface") ||
      !MakeSurface(&m_Backup, kVsWidth, kVsHeight, "Backup Surface"))
    return -1;
  const int32_t in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 16);
  Run();
  m_Font.Restore();
  // RunConfirm leaves the boxes and their state alone after a successful load, so they are reset
  // here for every way out.
  m_Box100.Show(SW_HIDE);
  m_Box101.Show(SW_HIDE);
  m_bEditing = 0;
  m_nShownBox = 0;
  ReleaseSurfaces();
  if (m_bLoaded) {
    // The loaded scene draws the screen itself.
    StopFirstSeChannel();
    if (CQorBase* q = g_App.m_pQorBase) q->m_bSaveEnabled = q->m_bLoadEnabled = 1;
  } else {
    RestoreDisplay();
  }
  RestoreFrame(in_frame);
  return m_nResult;
}

// The mode picks one of two sets of images, for example load_bk.bmp, load_cp.abm and load_yn.abm.
// The first one that fails ends the loading, and Enter then gives up through FailEnter.
bool CSaveMode::LoadImages() {
  const std::string prefix = m_nMode == 1 ? "load" : "save";
  if (!LoadBmpToBuffer(prefix + "_bk.bmp", &m_Background)) return false;
  const auto chip = LoadGrpFile(prefix + "_cp.abm");
  if (!chip || !DecodeAbmToBuffer(chip->data(), chip->size(), &m_Chip)) return false;
  return LoadAbmToBuffer(prefix + "_yn.abm", &m_YesNo) != 0;
}

void CSaveMode::Enter() {
  BeginEnter();
  m_nPage = 0;
  m_nHover = m_nPrevHover = m_nNewest = m_nYnHover = m_nYnPrevHover = kNoButton;
  m_nOutcome = 0;
  m_nNewest = FindNewestSlot();
  // Opens on the page of the slot saved last: slot 37 gives page 3, where it is row 7. Without any
  // such slot the first page stays. This has to come before ReadRowHeaders, which reads the slots
  // of m_nPage.
  if (m_nNewest != kNoButton) m_nPage = m_nNewest / kSaveSlotRows;
  ReadRowHeaders();
  if (!LoadImages()) return FailEnter();
  DrawWhole();
}

// On page 3, entries 0 to 9 hold slots 30 to 39. Entry 10 is the quick-save slot on every page,
// which is where RowIndex looks for it.
void CSaveMode::ReadRowHeaders() {
  for (int r = 0; r < kSaveSlotRows; ++r) m_aRows[r] = ReadSlotRow(m_nPage * kSaveSlotRows + r);
  m_aRows[10] = ReadSlotRow(kSaveQuickSlot);
}

void CSaveMode::DrawWhole() {
  CopyRect32(&m_Background, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int r = 0; r < kSaveSlotRows; ++r) {
    DrawButtonLook(&m_DisplayView, nullptr, &m_Chip, kSaveModeRows[r], Look::kNormal);
    DrawRowText(r);
  }
  for (int t = kSaveFirstTab; t < kSaveFirstTab + kSavePages; ++t) {
    const ModeButton& b = kSaveModeRows[t];
    DrawButtonLook(&m_DisplayView, nullptr, &m_Chip, b, Look::kNormal);
    if (t - kSaveFirstTab == m_nPage) DrawButtonLook(&m_DisplayView, &m_Background, &m_Chip, b, Look::kPressed);
  }
  DrawButtonLook(&m_DisplayView, nullptr, &m_Chip, kSaveModeRows[kSaveReturn], Look::kNormal);
  // The quick-save row exists only in load mode; OnFrame and DrawAllRows make the same
  // distinction.
  if (m_nMode == 1) {
    DrawButtonLook(&m_DisplayView, nullptr, &m_Chip, kSaveModeRows[kSaveQuickRow], Look::kNormal);
    DrawRowText(kSaveQuickRow);
  }
  const ModeButton& thumb = kSaveModeRows[kSaveThumb];
  CopyRect32(&m_Background, &m_DisplayView, thumb.x, thumb.y, thumb.width, thumb.height, thumb.x, thumb.y);
  PaintAll();
}

void CSaveMode::DrawRowText(int row) {
  const ModeButton& b = kSaveModeRows[row];
  const SaveRowText& t = m_aRows[RowIndex(row)];
  uint8_t* pixels = m_DisplayView.m_pcPix;
  g_AntiFont.DrawString(t.line.c_str(), b.x + 56, pixels, kWhite, b.y + 10, static_cast<int32_t>(t.line.size()));
  // A single '-' among bytes 6 to 9 of the label marks the row as undated, and its comment is left
  // out. The size test keeps a short label from being read past its end.
  bool dated = true;
  for (size_t i = 6; i <= 9; ++i)
    if (i < t.line.size() && t.line[i] == '-') dated = false;
  if (dated)
    g_AntiFont.DrawString(t.comment.c_str(), b.x + 110, pixels, kWhite, b.y + 28, static_cast<int32_t>(t.comment.size()));
  if (row != kSaveQuickRow && RowSlot(row) == m_nNewest) {
    // The badge's x and y are offsets inside a row, not places on the screen.
    const ModeButton& badge = kSaveModeRows[kSaveBadge];
    BlendRect32(&m_DisplayView, b.x + badge.x, b.y + badge.y, badge.width, badge.height, &m_Chip, badge.normal_x,
                badge.normal_y);
  }
}

// Without a readable thumbnail, m_Capture gets the bare background of that area, so it can be
// copied to the display either way. With draw false only m_Capture changes, which DialogDecide
// needs after a failed save has overwritten it.
void CSaveMode::Thumbnail(int slot, bool draw) {
  const ModeButton& thumb = kSaveModeRows[kSaveThumb];
  if (!ReadSlotThumbnail(slot, &m_Capture))
    CopyRect32(&m_Background, &m_Capture, 0, 0, thumb.width, thumb.height, thumb.x, thumb.y);
  if (draw) CopyRect32(&m_Capture, &m_DisplayView, thumb.x, thumb.y, thumb.width, thumb.height, 0, 0);
}

void CSaveMode::ClearThumbnail() {
  const ModeButton& thumb = kSaveModeRows[kSaveThumb];
  CopyRect32(&m_Background, &m_Capture, 0, 0, thumb.width, thumb.height, thumb.x, thumb.y);
  CopyRect32(&m_Capture, &m_DisplayView, thumb.x, thumb.y, thumb.width, thumb.height, 0, 0);
}

void CSaveMode::DrawButton(int32_t row, bool pressed) {
  if (row == kNoButton) {
    // The pointer has left the buttons, so the thumbnail goes too. On the first hover MoveHover
    // also passes kNoButton as the previous button, but then m_nPrevHover is kNoButton as well and
    // nothing needs clearing.
    if (m_nPrevHover != kNoButton) ClearThumbnail();
    return;
  }
  if (row < 0 || row > kSaveQuickRow) return;
  const ModeButton& b = kSaveModeRows[row];
  Look look = Look::kNormal;
  if (row == m_nHover) {
    look = pressed ? Look::kPressed : Look::kHover;
    // Read from the slot only when the row is hovered; the pressed look follows a hover, so the
    // thumbnail is already there.
    if (!pressed && row < kSaveSlotRows) Thumbnail(RowSlot(row), true);
    if (!pressed && row == kSaveQuickRow) Thumbnail(kSaveQuickSlot, true);
  }
  DrawButtonLook(&m_DisplayView, &m_Background, &m_Chip, b, look);
  // The current page's tab keeps its pressed look whether or not it is hovered.
  if (row >= kSaveFirstTab && row < kSaveFirstTab + kSavePages && row - kSaveFirstTab == m_nPage)
    DrawButtonLook(&m_DisplayView, nullptr, &m_Chip, b, Look::kPressed);
  // Last, because the button's look is drawn over the place of the text.
  if (row < kSaveSlotRows || row == kSaveQuickRow) DrawRowText(row);
}

void CSaveMode::DrawAllRows() {
  for (int32_t row = 0; row <= kSaveReturn; ++row) DrawButton(row, false);
  if (m_nMode == 1) {
    const ModeButton& b = kSaveModeRows[kSaveQuickRow];
    const bool hovered = m_nHover == kSaveQuickRow;
    if (hovered) Thumbnail(kSaveQuickSlot, true);
    DrawButtonLook(&m_DisplayView, &m_Background, &m_Chip, b, hovered ? Look::kHover : Look::kNormal);
    DrawRowText(kSaveQuickRow);
  }
}

void CSaveMode::OnFrame() {
  int32_t hover = HitTest(kSaveModeRows, kSaveReturn + 1, m_nMouseX, m_nMouseY);
  // The quick-save row lies outside the range tested above, so it gets a test of its own. In save
  // mode it can never become the hover.
  if (m_nMode == 1 && HitTest(&kSaveModeRows[kSaveQuickRow], 1, m_nMouseX, m_nMouseY) == 0) hover = kSaveQuickRow;
  MoveHover(hover, m_nHover, m_nPrevHover, &CSaveMode::DrawButton);
}

void CSaveMode::MoveHover(int32_t hover, int32_t& current, int32_t& previous,
                          void (CSaveMode::*draw)(int32_t, bool)) {
  if (hover == current) return;
  // Both values change before anything is drawn, because the draw methods compare their button
  // with the hover to choose its look. The references let the list and the dialog share this code.
  previous = current;
  current = hover;
  (this->*draw)(previous, false);
  (this->*draw)(current, false);
  PaintAll();
}

void CSaveMode::OnDecide() {
  const int32_t row = m_nHover;
  auto press = [&] {
    DrawButton(row, true);
    PaintAll();
    WaitRelease(KEY_DECIDE);
  };
  // In save mode any row will do, used or empty; in load mode a row without a save falls through
  // and nothing is asked.
  if (row >= 0 && row < kSaveSlotRows && m_nMode == 0) {
    press();
    PlayClick("aa_sys05");
    RunConfirm();
    DrawButton(row, false);
  } else if (((row >= 0 && row < kSaveSlotRows) || row == kSaveQuickRow) && m_nMode == 1 &&
             m_aRows[RowIndex(row)].exists) {
    press();
    PlayClick("aa_sys07");
    if (RunConfirm() == 1 && m_bLoaded) m_bRunning = 0;
    else DrawButton(row, false);
  } else if (row >= kSaveFirstTab && row < kSaveFirstTab + kSavePages) {
    press();
    m_nPage = row - kSaveFirstTab;
    // The new page's texts must be in m_aRows before the rows are drawn, or the old page's labels
    // would stand beside the new slots.
    ReadRowHeaders();
    DrawAllRows();
  } else if (row == kSaveReturn) {
    press();
    m_bRunning = 0;
  }
  // Painting now would put this screen over the loaded scene.
  if (m_bLoaded) return;
  PaintAll();
  WaitRelease(KEY_DECIDE);
}

void CSaveMode::OnCancel() {
  WaitRelease(KEY_CANCEL);
  m_bRunning = 0;
  WaitRelease(KEY_CANCEL);
}

// Up from row 0 goes to the current page's tab, so on page 3 to the fourth tab, and down from row
// 9 to the return button. Left from a row reaches the quick-save row in load mode only. A key with
// no target leaves the cursor where it is.
void CSaveMode::Arrow(uint32_t key) {
  const int32_t h = m_nHover;
  const int32_t tab = kSaveFirstTab + m_nPage;
  const int32_t none = -1;
  int32_t to = none;
  if (h == kNoButton) {
    to = 0;
  } else if (h >= 0 && h <= 9) {
    if (key == KEY_UP) to = h == 0 ? tab : h - 1;
    else if (key == KEY_DOWN) to = h == 9 ? kSaveReturn : h + 1;
    else if (key == KEY_LEFT) to = m_nMode == 1 ? kSaveQuickRow : none;
  } else if (h >= kSaveFirstTab && h < kSaveFirstTab + kSavePages) {
    if (key == KEY_DOWN) to = 0;
    else if (key == KEY_LEFT && h > kSaveFirstTab) to = h - 1;
    else if (key == KEY_RIGHT && h < kSaveFirstTab + kSavePages - 1) to = h + 1;
  } else if (h == kSaveReturn) {
    if (key == KEY_UP) to = 9;
  } else if (h == kSaveQuickRow) {
    if (key == KEY_UP) to = tab;
    else if (key == KEY_RIGHT) to = 0;
  }
  WaitRelease(key);
  // Only the cursor moves; the next OnFrame finds the button under it and redraws, just as with
  // the mouse.
  if (to != none) WarpCursorTo(kSaveModeRows[to]);
  WaitRelease(key);
}
