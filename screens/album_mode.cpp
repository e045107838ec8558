/*
 * Runs the screen shared by both galleries, from opening its surfaces to freeing them. The mouse
 * position decides m_nHover in OnFrame, OnDecide acts on that row, and the arrow keys merely move
 * the cursor to another row. ComputeFlags derives the enabled and unlocked flags from the list,
 * category and page, and drawing and arrow keys read them. A change of category or page therefore
 * goes in a fixed order: list, page number, flags, images, drawing.
 */
#include "screens/album_mode.h"

#include <algorithm>
#include <cstdio>

#include "archive/grp_file.h"
#include "gfx/abm_decoder.h"
#include "gfx/anti_font.h"
#include "gfx/blit.h"
#include "gfx/bmp_decoder.h"
#include "gfx/virtual_screen.h"
#include "platform/cp932.h"
#include "screens/screen_sound.h"
#include "script/script_state.h"
#include "script/symbol.h"

namespace {
// The sheet holds three by three cells: 3 * 256 = 768 and 3 * 144 = 432.
constexpr int32_t kSheetWidth = 768, kSheetHeight = 432;
constexpr int32_t kChipWidth = 696, kChipHeight = 528;
constexpr int32_t kCellWidth = 256, kCellHeight = 144;

std::string formatted(const char* pattern, int a, int b = 0) {
  char buf[64];
  // Both numbers are passed each time; a pattern with one conversion ignores the second.
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}
}  // namespace

CAlbumModeBase::CAlbumModeBase(AlbumKind kind) : m_Kind(kind), m_szPrefix(kind == AlbumKind::kCg ? "cgm" : "hm") {}

// Counts the lists present, and the result is used as categories 0 to n - 1, so the files need
// numbers without gaps.
int CAlbumModeBase::CountLists() const {
  int n = 0;
  for (int c = 0; c < 10; ++c) n += AlbumListExists(m_Kind, c) ? 1 : 0;
  return std::min(n, kAlbumMaxCategories);
}

// The old list is dropped before reading, so after a failure m_List is empty while m_nPages keeps
// its old value.
bool CAlbumModeBase::LoadList() {
  m_List = {};
  if (!LoadAlbumList(m_Kind, m_nCategory, m_hWnd, &m_List)) return false;
  const int32_t items = int32_t(m_List.items.size());
  // Rounds up: with nine slots, 10 items give (10 + 8) / 9 = 2 pages.
  m_nPages = std::min((items + kAlbumSlots - 1) / kAlbumSlots, kAlbumMaxPages);
  return true;
}

// Must run after each change of list, category or page, since the flags belong to the page now
// shown.
void CAlbumModeBase::ComputeFlags() {
  for (int i = 0; i < kAlbumSlots; ++i) m_abSlotUnlocked[i] = m_anSlotUnlocked[i] = m_anSlotRows[i] = 0;
  for (int r = 0; r < kAlbumRows; ++r) {
    if (r < kAlbumFirstPage) m_abEnabled[r] = r < m_nCategories;
    else if (r < kAlbumReturn) m_abEnabled[r] = r - kAlbumFirstPage < m_nPages;
    else m_abEnabled[r] = r == kAlbumReturn;
  }
  for (int i = 0; i < kAlbumSlots; ++i) {
    if (!SlotShown(i)) continue;
    // Slot 2 on page 1 is item 9 * 1 + 2 = 11.
    const AlbumItem& item = m_List.items[size_t(9 * m_nPage + i)];
    for (int32_t k = 0; k < item.rows; ++k) {
      AlbumEntry& row = m_List.rows[size_t(item.first + k)];
      // One row found among the global variables is enough to unlock the thumbnail; the counters
      // keep the rest, so three of five rows read "3/5".
      if (SymFindNoCase(g_pGlobalVarList, row.name)) {
        row.unlocked = 1;
        ++m_anSlotUnlocked[i];
        m_abSlotUnlocked[i] = 1;
      }
      ++m_anSlotRows[i];
    }
    m_abEnabled[kAlbumFirstSlot + i] = 1;
  }
}

int32_t CAlbumModeBase::HitRow(int32_t x, int32_t y) const {
  for (int32_t r = 0; r < kAlbumRows; ++r) {
    if (r < kAlbumFirstPage && !TabShown(r)) continue;
    if (r >= kAlbumFirstPage && r < kAlbumReturn && !PageShown(r)) continue;
    if (r >= kAlbumFirstSlot && !SlotShown(r - kAlbumFirstSlot)) continue;
    // Each row is tested alone, as a table of one entry, so that a hidden row cannot catch the
    // point. The first match wins.
    if (HitTest(&kAlbumModeRows[r], 1, x, y) != kNoButton) return r;
  }
  return kNoButton;
}

bool CAlbumModeBase::LoadBackground() {
  return LoadBmpToBuffer(formatted((m_szPrefix + "_bk%01d.bmp").c_str(), m_nCategory), &m_Background) != 0;
}

bool CAlbumModeBase::LoadSheet() {
  // CG category 0 and page 2 give "cgm002.bmp"; the sheet must be loaded again when either number
  // changes.
  return LoadBmpToBuffer(formatted((m_szPrefix + "%01d%02d.bmp").c_str(), m_nCategory, m_nPage), &m_Sheet) != 0;
}

bool CAlbumModeBase::LoadFixedImages() {
  auto chip = LoadGrpFile(m_szPrefix + "_cp.abm");
  if (!LoadBackground() || !chip || !DecodeAbmToBuffer(chip->data(), chip->size(), &m_Chip)) return false;
  return LoadSheet() && LoadAbmToBuffer(m_szPrefix + "_no.abm", &m_Lock) != 0;
}

// Picks a row's look by comparing it with m_nHover, so the hover must be set before the call.
// `pressed` has an effect just on the hovered row.
void CAlbumModeBase::DrawButton(int32_t row, CBuffer* target, bool pressed) {
  if (row < 0 || row >= kAlbumRows) return;
  if (!target) target = &m_DisplayView;
  const ModeButton& b = kAlbumModeRows[row];
  if (row <= kAlbumReturn) {
    if (row < kAlbumFirstPage && !TabShown(row)) return;
    if (row >= kAlbumFirstPage && row < kAlbumReturn && !PageShown(row)) return;
    const Look look = row != m_nHover ? Look::kNormal : pressed ? Look::kPressed : Look::kHover;
    DrawButtonLook(target, &m_Background, &m_Chip, b, look);
    // The current tab and page button always show as chosen.
    if (TabShown(m_nCategory))
      DrawButtonLook(target, &m_Background, &m_Chip, kAlbumModeRows[kAlbumFirstTab + m_nCategory], Look::kPressed);
    if (PageShown(kAlbumFirstPage + m_nPage))
      DrawButtonLook(target, &m_Background, &m_Chip, kAlbumModeRows[kAlbumFirstPage + m_nPage], Look::kPressed);
    return;
  }
  const int slot = row - kAlbumFirstSlot;
  // The background goes down first, even for a slot without an item: this wipes the thumbnail left
  // from a fuller page, and keeps tints from adding up over repeated draws.
  CopyRect32(&m_Background, target, b.x, b.y, b.width, b.height, b.x, b.y);
  if (!SlotShown(slot)) return;
  // Black at half strength when plain, a quarter when hovered, none when pressed.
  const int32_t k = row != m_nHover ? 128 : pressed ? 0 : 64;
  // The strength goes into the top byte over black: 128 gives 0x80000000 and 64 gives 0x40000000.
  const uint32_t tint = uint32_t(k) << 24;
  if (m_abSlotUnlocked[slot]) {
    BufTintBlit(&m_Sheet, target, b.x, b.y, kCellWidth, kCellHeight, b.normal_x, b.normal_y, tint, 0);
    if (ShowsCount()) {
      const std::string text = formatted("%d/%d", m_anSlotUnlocked[slot], m_anSlotRows[slot]);
      const int32_t len = int32_t(text.size());
      // Right-aligned at 9 pixels a character with a margin of 4: "3/5" starts 27 + 4 = 31 pixels
      // left of the slot's right edge.
      g_AntiFont.DrawString(text.c_str(), b.x + b.width - 9 * len - 4, target->m_pcPix, 0xFFFFFF, b.y + 2, len);
    }
  } else {
    BufTintBlit(&m_Lock, target, b.x, b.y, kCellWidth, kCellHeight, 0, 0, tint, 1);
  }
}

void CAlbumModeBase::DrawAllRows() {
  for (int32_t r = 0; r < kAlbumRows; ++r) DrawButton(r, nullptr, false);
}

void CAlbumModeBase::ComposePage(CBuffer* target) {
  CopyRect32(&m_Background, target, 0, 0, kVsWidth, kVsHeight, 0, 0);
  for (int i = 0; i < kAlbumSlots; ++i) DrawButton(kAlbumFirstSlot + i, target, false);
  // The hover is put aside so that tabs, page buttons and the return button are composed in their
  // plain look, while the thumbnails above keep theirs. It must be put back, or OnFrame would see
  // a change that did not happen.
  const int32_t hover = m_nHover;
  m_nHover = kNoButton;
  for (int32_t r = kAlbumFirstPage; r < kAlbumReturn; ++r) DrawButton(r, target, false);
  for (int32_t r = kAlbumFirstTab; r < kAlbumFirstPage; ++r) DrawButton(r, target, false);
  DrawButton(kAlbumReturn, target, false);
  m_nHover = hover;
}

void CAlbumModeBase::FadeInPage() {
  ComposePage(&m_Compose);
  ScreenFadeIn(m_Compose);
}

void CAlbumModeBase::RedrawPage() {
  ComposePage(&m_DisplayView);
  PaintAll();
}

void CAlbumModeBase::OnFrame() {
  const int32_t hover = HitRow(m_nMouseX, m_nMouseY);
  if (hover == m_nHover) return;
  // Set before the two draws: the row just left no longer equals m_nHover and so gets its plain
  // look, and the new one its hover look.
  m_nHover = hover;
  DrawButton(m_nPrevHover, nullptr, false);
  DrawButton(m_nHover, nullptr, false);
  m_nPrevHover = m_nHover;
  PaintAll();
}

void CAlbumModeBase::OnDecide() {
  const int32_t row = m_nHover;
  if (row == kNoButton) return;
  // The current tab does nothing, whereas the current page's button loads its page again.
  if (row < kAlbumFirstPage && row == m_nCategory) return;
  // The pressed look stays up while the key is held; the action follows on its release.
  DrawButton(row, nullptr, true);
  PaintAll();
  WaitRelease(KEY_DECIDE);
  if (row < kAlbumFirstPage) {
    const int32_t was = m_nCategory;
    m_nCategory = row;
    // A list that cannot be read (its box was shown) leaves the gallery on the category it had.
    if (!LoadList()) {
      m_nCategory = was;
      // The failed attempt has emptied m_List, so setting the number back is not enough and the
      // former list is read again.
      LoadList();
    }
    // Comes before the flags and the sheet, which both depend on the page; the old number might
    // not exist in the new category.
    m_nPage = 0;
    ComputeFlags();
    if (!LoadBackground() || !LoadSheet()) return FailEnter();
    RedrawPage();
  } else if (row < kAlbumReturn) {
    m_nPage = row - kAlbumFirstPage;
    ComputeFlags();
    if (!LoadSheet()) return FailEnter();
    // The background belongs to the category, so a page change needs just the rows drawn again,
    // not the whole page.
    DrawAllRows();
  } else if (row == kAlbumReturn) {
    OnReturn();
  } else {
    OnThumbnail(row);
  }
  PaintAll();
  WaitRelease(KEY_DECIDE);
}

// Gives the row an arrow leads to, or -1 for no move. A target may still be a disabled row, which
// Arrow refuses. With nothing hovered, each key leads to the first thumbnail.
int32_t CAlbumModeBase::ArrowTarget(uint32_t key) const {
  const int32_t h = m_nHover;
  constexpr int32_t kNone = -1;
  const bool up = key == KEY_UP, down = key == KEY_DOWN, left = key == KEY_LEFT;
  if (h >= kAlbumFirstTab && h < kAlbumFirstPage) {
    if (up) return h == 0 ? kNone : h - 1;
    if (down) return h + 1 >= m_nCategories ? kAlbumReturn : h + 1;
    return left ? kNone : kAlbumFirstSlot;
  }
  if (h >= kAlbumFirstPage && h < kAlbumReturn) {
    const int32_t p = h - kAlbumFirstPage;
    if (up) return kNone;
    if (down) return kAlbumFirstSlot;
    if (left) return p == 0 ? kNone : h - 1;
    return p + 1 >= m_nPages ? kNone : h + 1;
  }
  if (h == kAlbumReturn) {
    if (up) {
      // Tries three rows, highest number first, and takes the first that is enabled.
      for (int32_t r : {27, 24, 21})
        if (m_abEnabled[r]) return r;
      return kNone;
    }
    return down || left ? kNone : kAlbumFirstSlot;
  }
  if (h >= kAlbumFirstSlot && h < kAlbumRows) {
    const int32_t col = (h - kAlbumFirstSlot) % 3, line = (h - kAlbumFirstSlot) / 3;
    if (up) return line == 0 ? (m_nPages > 1 ? kAlbumFirstPage + m_nPage : kNone) : h - 3;
    if (down) return line == 2 ? kAlbumReturn : m_abEnabled[h + 3] ? h + 3 : kAlbumReturn;
    if (left) return col == 0 ? kNone : h - 1;
    return col == 2 ? kNone : h + 1;
  }
  return kAlbumFirstSlot;
}

void CAlbumModeBase::Arrow(uint32_t key) {
  WaitRelease(key);
  const int32_t target = ArrowTarget(key);
  // Moves the cursor and leaves m_nHover alone; OnFrame picks up the new row from the mouse
  // position, so mouse and keys share one path.
  if (target >= 0 && m_abEnabled[target]) WarpCursorTo(kAlbumModeRows[target]);
  WaitRelease(key);
}

// The result stays -1 until every step has succeeded and becomes 0 near the end. The list is
// loaded before the surfaces are made, so an unreadable one stops the opening early.
bool CAlbumModeBase::OpenGallery(const ScreenContext& ctx, int32_t* in_frame) {
  m_nResult = -1;
  if (!OpenBegin(ctx, false)) return false;
  m_nCategories = CountLists();
  if (!LoadList()) return false;
  ViewOf(ctx.previous, &m_PrevView);
  // Saves the displayed picture before the previous screen's picture is copied over it below.
  if (m_BackView.m_pcPix) CopyRect32(&m_DisplayView, &m_BackView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  const bool cg = m_Kind == AlbumKind::kCg;
  if (!MakeSurface(&m_Background, kVsWidth, kVsHeight, "Back Surface") ||
      !MakeSurface(&m_Chip, kChipWidth, kChipHeight, "Chip Surface") ||
      !MakeSurface(&m_Sheet, kSheetWidth, kSheetHeight, SJ("CGボタン Surface").c_str()) ||
      !MakeSurface(&m_Lock, kCellWidth, kCellHeight, SJ("CGボタン（非選択）Surface").c_str()) ||
      !MakeSurface(&m_Compose, kVsWidth, kVsHeight, "Backup Surface") ||
      (cg && !MakeSurface(&m_FadeSource, kVsWidth, kVsHeight, "Album Backup Surface"))) {
    m_List = {};
    return false;
  }
  *in_frame = HoldFrame();
  m_Font.Select(m_Screen.dc, 16);
  if (m_PrevView.m_pcPix) CopyRect32(&m_PrevView, &m_DisplayView, 0, 0, kVsWidth, kVsHeight, 0, 0);
  m_nResult = 0;
  PaintAll();
  return true;
}

void CAlbumModeBase::CloseGallery() {
  StopVoiceQuietly();
  // Puts back the font that OpenGallery selected into the screen's drawing context, before the
  // surfaces are released.
  m_Font.Restore();
  ReleaseSurfaces();
  m_List = {};
}
