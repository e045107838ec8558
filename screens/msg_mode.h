// The yes/no box: asks the player to confirm a quick load, quitting, going back to the title or
// resetting the settings over the dimmed picture (or a paused movie's frame), with a Yes and a No
// button. 1 Yes, 2 No, -1 when it cannot be shown; the asking code then asks with a system box.
#pragma once
#include "screens/prog_mode.h"

class IPausedMovie;

class CMsgMode : public IProgMode {
 public:
  // kind: 0 quick load, 1 quit, 2 back to title, 3 settings reset (clamped to those); `movie`:
  // the movie screen's player behind the box, or null.
  int Open(int kind, const ScreenContext& ctx, IPausedMovie* movie);

  void Enter() override;
  void OnFrame() override;
  void OnDecide() override;
  void OnCancel() override;
  void OnUp() override { Arrow(KEY_UP); }
  void OnDown() override { Arrow(KEY_DOWN); }
  void OnLeft() override { Arrow(KEY_LEFT); }
  void OnRight() override { Arrow(KEY_RIGHT); }

  int32_t Hover() const { return m_nHover; }
  int Kind() const { return m_nKind; }

 private:
  // A button (row 1 or 2) on the display: its place restored from the background, the box's
  // part there, then its look.
  void DrawButton(int row, bool pressed);
  // Three steps of alpha 64, 128, 192 toward `to` from `from`, then `to` itself; none while
  // screen effects are off.
  void Crossfade(const CBuffer& from, const CBuffer& to);
  // Until channel 3 has been silent for 100 ms. False when the wait ended the box.
  bool WaitForSilence();
  void Arrow(uint32_t key);

  CBuffer m_Saved;       // the display as it was when the box opened
  CBuffer m_Composed;    // background, box and buttons
  CBuffer m_Scratch;     // each fade step is made here
  CBuffer m_Background;  // the dimmed display, or the movie's frame
  CBuffer m_Box;         // the kind's box image
  IPausedMovie* m_pMovie = nullptr;
  int32_t m_nHover = kNoButton;
  int32_t m_nPrevHover = kNoButton;
  int m_nKind = 0;
};
