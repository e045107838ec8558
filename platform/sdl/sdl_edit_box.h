// The edit boxes as overlays over a window's picture: white with black bold text, the selection
// highlighted, the IME's composition underlined where the caret is, and the caret while the box
// has the focus. Each box's overlay is painted again only when its look changes.
#pragma once
#include <map>
#include <string>

#include "platform/edit_box.h"
#include "platform/sdl/menu_font.h"
#include "platform/sdl/menu_painter.h"

namespace plat::sdl {

class EditBoxPainter {
 public:
  explicit EditBoxPainter(MenuFont* font) : m_font(font) {}
  // `top` is where the client area starts in the window (below the menu strip in a window).
  const Overlay& Paint(const EditBox& box, int top);

 private:
  struct Painted {
    std::string key;
    Overlay overlay;
  };
  int Run(Overlay& o, const std::string& sjis, int x, int y, int height, const uint8_t fg[3], const uint8_t* bg,
          bool underline);
  MenuFont* m_font;
  std::map<const EditBox*, Painted> m_boxes;
};

}  // namespace plat::sdl
