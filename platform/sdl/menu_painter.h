// The menu strip and its drop-downs drawn by us into B,G,R,A pictures, so that both ways of
// presenting show the same pixels and the strip is drawn again only when its labels change.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/sdl/menu_font.h"

namespace plat::sdl {

constexpr int kStripHeight = 20;  // the menu height metric
constexpr int kStripWidth = 1280;
constexpr int kMenuItemHeight = 22;
constexpr int kPopupWidth = 240;

// A B,G,R,A picture placed at (x, y) of the window; `version` changes when its pixels do.
struct Overlay {
  std::vector<uint8_t> pixels;
  int x = 0, y = 0, width = 0, height = 0;
  uint64_t version = 0;
};

class MenuPainter {
 public:
  explicit MenuPainter(MenuFont* font) : m_font(font) {}
  // The strip with popup `open` highlighted (-1: none); drawn again only when its look changes.
  const Overlay& Strip(const Menu& menu, int open);
  // The drop-down of popup `popup` with item `hover` highlighted (-1: none).
  const Overlay& Popup(const Menu& menu, int popup, int hover);

  static int LabelWidth(const MenuPopup& p);
  static int PopupLeft(const Menu& menu, int popup);
  // The popup whose label is at (x, y) of the strip; -1 when none is.
  static int PopupAt(const Menu& menu, int x, int y);

 private:
  const TextBitmap& Text(const std::string& sjis);
  void DrawText(Overlay& o, const std::string& sjis, int x, int y, uint8_t shade);

  MenuFont* m_font;
  std::map<std::string, TextBitmap> m_texts;
  Overlay m_strip, m_popup;
  std::string m_stripKey, m_popupKey;
  uint64_t m_versions = 0;
};

}  // namespace plat::sdl
