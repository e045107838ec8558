// What the CG gallery and the scene gallery share: the category lists (a tab each), nine
// thumbnails a page with page buttons and a return button, the unlocking by global variables,
// the hover and its looks, the page as composed and faded in, the tabs and page buttons, and the
// arrow keys. Each gallery adds what choosing a thumbnail or leaving does.
#pragma once
#include <string>

#include "screens/album_list.h"
#include "screens/album_mode_table.h"
#include "screens/prog_mode.h"

class CAlbumModeBase : public IProgMode {
 public:
  explicit CAlbumModeBase(AlbumKind kind);

  void OnFrame() override;
  void OnDecide() override;
  void OnUp() override { Arrow(KEY_UP); }
  void OnDown() override { Arrow(KEY_DOWN); }
  void OnLeft() override { Arrow(KEY_LEFT); }
  void OnRight() override { Arrow(KEY_RIGHT); }

  // The layout row under the point, or kNoButton: rows that are not shown are passed over.
  int32_t HitRow(int32_t x, int32_t y) const;
  // The number of category lists present (n = 0 to 9, loose or archived), at most three.
  int CountLists() const;

  int32_t m_nPage = 0;
  int32_t m_nPages = 0;
  int32_t m_nHover = kNoButton;
  int32_t m_nPrevHover = kNoButton;
  int32_t m_nCategory = 0;
  int32_t m_nCategories = 0;
  int32_t m_abEnabled[kAlbumRows] = {};
  int32_t m_abSlotUnlocked[kAlbumSlots] = {};
  int32_t m_anSlotUnlocked[kAlbumSlots] = {};
  int32_t m_anSlotRows[kAlbumSlots] = {};
  AlbumList m_List;

 protected:
  // Loads the current category's list and its page count.
  bool LoadList();
  // The enabled flags, and which rows of the page's thumbnails are unlocked.
  void ComputeFlags();
  // The thumbnail `slot` of the page has an item.
  bool SlotShown(int slot) const { return 9 * m_nPage + slot < int32_t(m_List.items.size()); }
  // The category's background, the button sheet, the page's thumbnails and the lock picture
  // (the sheet and the lock only with `all`); false when one is missing.
  bool LoadBackground();
  bool LoadSheet();
  bool LoadFixedImages();
  // One row on the target (the display by default); tabs and page buttons only when shown, then
  // the current tab and page button once more as selected.
  void DrawButton(int32_t row, CBuffer* target, bool pressed);
  void DrawAllRows();
  // The whole page on the target: background, thumbnails, page buttons, tabs, return button.
  void ComposePage(CBuffer* target);
  // The page composed and faded in (15-ms steps), or drawn at once.
  void FadeInPage();
  void RedrawPage();
  // The OpenBegin steps, the list, the gallery's surfaces in their order, the frame flag, the
  // font and the previous picture shown; false (with `m_nResult` -1) when the gallery cannot run.
  bool OpenGallery(const ScreenContext& ctx, int32_t* in_frame);
  // The voice stopped, the font back, the surfaces released and the list freed.
  void CloseGallery();

  // What the return button and a thumbnail do.
  virtual void OnReturn() = 0;
  virtual void OnThumbnail(int32_t row) = 0;
  // The count text of an unlocked thumbnail (the CG gallery's only).
  virtual bool ShowsCount() const { return false; }

  AlbumKind m_Kind;
  std::string m_szPrefix;  // "cgm" or "hm"
  CBuffer m_PrevView;
  CBuffer m_Background;
  CBuffer m_Chip;
  CBuffer m_Sheet;
  CBuffer m_Lock;
  CBuffer m_Compose;
  CBuffer m_FadeSource;

 private:
  void Arrow(uint32_t key);
  int32_t ArrowTarget(uint32_t key) const;
  bool TabShown(int32_t row) const { return m_nCategories > 1 && row < m_nCategories; }
  bool PageShown(int32_t row) const { return m_nPages > 1 && row - kAlbumFirstPage < m_nPages; }
};

