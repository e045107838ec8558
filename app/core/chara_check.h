// The voice side's lip-sync holder: a plain record of five words made at start-up.
#pragma once
#include <cstdint>

struct CCharaCheck {
  int32_t m_nWord[5] = {0, 0, 4, 8, 12};
  void* m_pLipData = nullptr;  // the current voice's lip-sync block
};
