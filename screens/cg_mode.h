// The CG gallery: the event pictures the player has seen, a thumbnail per group of a category's
// list with the count of its unlocked pictures, and the viewer that shows a group's unlocked
// pictures one after another over the whole screen (cross-faded in, a tall picture scrolled,
// a frame set animated).
#pragma once
#include "gfx/cell_image.h"
#include "screens/album_mode.h"

class CCGMode : public CAlbumModeBase {
 public:
  CCGMode() : CAlbumModeBase(AlbumKind::kCg) {}

  // 0 after a normal exit; -1 when a list, a surface or an image is missing, or the window went.
  int Open(const ScreenContext& ctx);

  void Enter() override;
  void OnCancel() override;

  // 1 for the groups whose tall pictures scroll up from their bottom, else 0 (down from the top).
  static int32_t ScrollStyleOf(int32_t group);
  // The viewer on thumbnail row `row`; the exit code (2).
  int32_t OpenViewer(int32_t row);

  // Set by the runner before each opening: the viewer's tick, fade and scroll step.
  uint32_t m_dwTickInterval = 33;
  int32_t m_nViewerVariation = 0;
  int32_t m_nViewerExit = 0;
  int32_t m_nViewerGroup = -1;  // the item viewed
  int32_t m_nScrollStyle = 0;
  int32_t m_nFrame = 0;
  uint16_t m_wSequence = 0;
  uint16_t m_wPosition = 0;
  uint32_t m_dwLastTick = 0;
  CCellImage m_ViewerImage;

 protected:
  void OnReturn() override;
  void OnThumbnail(int32_t row) override;
  bool ShowsCount() const override { return true; }

 private:
  // The display out to black and the previous picture in, in 15-ms steps.
  void Leave();
  // Viewer steps: the next unlocked picture of the group loaded (false at the group's end or
  // when a file fails, which ends the gallery).
  bool LoadVariation();
  void ViewerFadeOut();
  // The picture's window at its start (or the saved gallery picture) cross-faded in.
  void ViewerBlendIn(bool gallery);
  void ViewerScroll();
  void ViewerTick();
  void ViewerDecide();
  void ViewerCancel();
  // The 1280 x 720 window at (0, y): a frame of the sequence over frame 0, or a plain copy.
  void ViewerDrawFrame(int32_t y);
  void DrawWindow(int32_t y);
  int32_t FrameHeight() const;
  int32_t StartY() const;
  int32_t EndY() const;
  int32_t m_nScrollY = 0;
};
