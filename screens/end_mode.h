// The ending list: which of the game's five endings the player has reached, from the global
// script variables end01 to end05, over the background "endm_bk.bmp". The game picture fades to
// black, the list fades in, and the decide or cancel key fades it out and the game back in.
#pragma once
#include <string>

#include "screens/prog_mode.h"

class CEndMode : public IProgMode {
 public:
  // 0 after the list was shown, -1 when it did not run or ended by a close request.
  int Open(const ScreenContext& ctx);

  void Enter() override;
  void OnDecide() override { Close(KEY_DECIDE); }
  void OnCancel() override { Close(KEY_CANCEL); }

  // The text a row shows (CP932): the ending's name once its variable is an integer holding 1.
  static std::string RowText(int row);

 private:
  void Compose();
  void Close(uint32_t key);

  CBuffer m_List;        // the list as composed
  CBuffer m_Background;  // "endm_bk.bmp"
};
