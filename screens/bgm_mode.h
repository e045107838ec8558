// The music room: the game's eight tracks (bgm01 to bgm08) on buttons, a stop button, two toggles
// that choose what the end of a track does (stop, go on with the next track, repeat it) and a
// return button. Entering fades the game picture out with the game's music; leaving fades the
// room out with its music and starts the game's music again by the name the script gave it.
#pragma once
#include <cstdint>
#include <string>

#include "screens/bgm_mode_table.h"
#include "screens/prog_mode.h"

// The script's current music name from its variable "bgm": a text that is not empty, an integer
// above 1 in decimal, else empty.
std::string GetCurrentBgmName();

class CBGMMode : public IProgMode {
 public:
  // 0 after a normal exit; -1 when a surface or an image is missing, or the window went.
  int Open(const ScreenContext& ctx);

  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { Arrow(KEY_UP); }
  void OnDown() override { Arrow(KEY_DOWN); }
  void OnLeft() override { Arrow(KEY_LEFT); }
  void OnRight() override { Arrow(KEY_RIGHT); }

  // Starts track t (0 to 7) on the music channel: once, or repeating in play mode 2.
  void PlayTrack(int32_t t);
  // Play mode m, or 0 when it already was m (the toggles are exclusive; a second click is off).
  void SetPlayMode(int32_t m);
  // The row over its background on the display: a toggle that is on shows its latched look, the
  // current track its pressed look.
  void DrawButton(int32_t row, bool pressed);

  // The row an arrow key moves the cursor to from the hovered row, or -1 for none.
  static int32_t ArrowTarget(int32_t hover, uint32_t key);

  int32_t m_nHover = kNoButton;
  int32_t m_nPrevHover = kNoButton;
  int32_t m_nTrack = kNoTrack;
  std::string m_szGameBgm;  // the script's music at entry, started again on leaving
  int32_t m_nPlayMode = kBgmStopAtEnd;
  int32_t m_bPlaying = 0;
  int32_t m_bTitleAlpha = 1;

 private:
  // A look of the row over its background on the target: the controls blended from their sheet,
  // the titles alpha-blended from theirs.
  void DrawLook(CBuffer* target, int32_t row, Look look);
  void DrawAllRows();
  // The music channel stopped and no track current, every row drawn again and painted.
  void StopTrack();
  // The display faded to black from `source` with the music lowered step by step, then black
  // and the music channel stopped; false when the window went meanwhile.
  bool FadeOutWithMusic(const CBuffer& source);
  // The room's fade and music out, the game's music back, the previous picture in.
  void Leave();
  void Arrow(uint32_t key);

  CBuffer m_PrevView;
  CBuffer m_Background;
  CBuffer m_Controls;
  CBuffer m_Titles;
  CBuffer m_Compose;
  // How many tracks in a row could not start on the channel (their files missing).
  int32_t m_nUnheard = 0;
};
