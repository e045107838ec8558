// The scene gallery: a thumbnail per scene of a category's list; choosing an unlocked one hands
// its scene number to the script in "reg", fades the picture and the music out together and
// closes for the replay, which keeps the category and page for the next opening. Leaving sets
// "reg" to -1. On closing the backlog and the message window are cleared for the replay.
#pragma once
#include "screens/album_mode.h"

class CHMode : public CAlbumModeBase {
 public:
  CHMode() : CAlbumModeBase(AlbumKind::kScene) {}

  // 0 normally, -1 when a list, a surface or an image is missing or the window went; the scene
  // chosen goes to "reg".
  int Open(const ScreenContext& ctx);

  void Enter() override;
  void OnCancel() override;

  int32_t m_bChosen = 0;
  // The page was shown in this opening.
  int32_t m_bShown = 0;

 protected:
  void OnReturn() override;
  void OnThumbnail(int32_t row) override;

 private:
  // The display (and with `music` the music) faded out in seven 15-ms steps; then black and,
  // with `music`, the music stopped and forgotten.
  void FadeOutWithMusic(bool music);
};
