// The font a modal screen draws with while it runs: "ＭＳ ゴシック" at the screen's own height,
// selected into the display screen and the glyph renderer, and the message font given back
// exactly as it was when the screen closes.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/font.h"

struct VirtualScreen;

class CScreenFont {
 public:
  CScreenFont() = default;
  ~CScreenFont() { Restore(); }
  CScreenFont(const CScreenFont&) = delete;
  CScreenFont& operator=(const CScreenFont&) = delete;

  // The screen's font at `height` pixels: the renderer's current description with that face and
  // height, or `desc` with them where a screen gives the whole description itself.
  void Select(VirtualScreen* display, int32_t height, const LOGFONTA* desc = nullptr);
  // The replaced font back into the display screen, and the renderer's saved description back
  // (its height stored four times over, so divided by 4). Nothing when none is selected.
  void Restore();
  bool Selected() const { return m_bSelected; }

 private:
  VirtualScreen* m_pScreen = nullptr;
  std::unique_ptr<plat::Font> m_pReplaced;
  LOGFONTA m_lfSaved;
  bool m_bSelected = false;
};
