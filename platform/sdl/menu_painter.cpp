/*
 * Draws the menu strip and the open drop-down into two overlays kept between calls. Strip and
 * Popup each build a key from the labels and the highlighted index; if it equals the last one the
 * kept picture is returned, otherwise it is redrawn and numbered from a counter both share. Labels
 * are rendered once and then blended from a cache. Drawing and hit testing both take their widths
 * from LabelWidth, so a click lands on the label seen there.
 */
#include "platform/sdl/menu_painter.h"

#include <algorithm>

#include "platform/cp932.h"

namespace plat::sdl {
namespace {

constexpr int kTextSize = 13;

// Clips the rectangle to the picture first, so callers may pass one that reaches outside it.
void fill(Overlay& o, int x, int y, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, o.width), y1 = std::min(y + h, o.height);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      uint8_t* p = &o.pixels[(size_t(j) * size_t(o.width) + size_t(i)) * 4];
      p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
    }
}

void outline(Overlay& o, int x, int y, int w, int h, uint8_t v) {
  fill(o, x, y, w, 1, v, v, v);
  fill(o, x, y + h - 1, w, 1, v, v, v);
  fill(o, x, y, 1, h, v, v, v);
  fill(o, x + w - 1, y, 1, h, v, v, v);
}

void resize(Overlay& o, int w, int h) {
  o.width = w;
  o.height = h;
  o.pixels.assign(size_t(w) * size_t(h) * 4, 0);
}

}  // namespace

int MenuPainter::LabelWidth(const MenuPopup& p) {
  // An estimate that needs no font: three UTF-8 bytes count as one Japanese character of 12
  // pixels, with one character to spare and 16 pixels of padding. Four such characters give 16 +
  // 12 * 5 = 76.
  return 16 + 12 * static_cast<int>(sjis_to_utf8(p.label).size() / 3 + 1);
}

int MenuPainter::PopupLeft(const Menu& menu, int popup) {
  int left = 0;
  // An index beyond the last popup gives the total width of all labels.
  for (int i = 0; i < popup && i < static_cast<int>(menu.popups.size()); ++i) left += LabelWidth(menu.popups[size_t(i)]);
  return left;
}

int MenuPainter::PopupAt(const Menu& menu, int x, int y) {
  if (y < 0 || y >= kStripHeight) return -1;
  int left = 0;
  for (size_t i = 0; i < menu.popups.size(); ++i) {
    const int w = LabelWidth(menu.popups[i]);
    if (x >= left && x < left + w) return static_cast<int>(i);
    left += w;
  }
  return -1;
}

const TextBitmap& MenuPainter::Text(const std::string& sjis) {
  auto it = m_texts.find(sjis);
  if (it != m_texts.end()) return it->second;
  TextBitmap bm;
  if (m_font && m_font->Ready()) bm = m_font->Render(sjis_to_utf8(sjis), kTextSize);
  // The label alone is the key because all text has one size. Without a font the empty bitmap is
  // kept too. Adding entries to a map leaves references to earlier ones valid.
  return m_texts.emplace(sjis, std::move(bm)).first->second;
}

void MenuPainter::DrawText(Overlay& o, const std::string& sjis, int x, int y, uint8_t shade) {
  const TextBitmap& bm = Text(sjis);
  for (int r = 0; r < bm.height; ++r)
    for (int c = 0; c < bm.width; ++c) {
      const int a = bm.coverage[size_t(r) * size_t(bm.width) + size_t(c)];
      const int px = x + c, py = y + r;
      if (!a || px < 0 || py < 0 || px >= o.width || py >= o.height) continue;
      uint8_t* p = &o.pixels[(size_t(py) * size_t(o.width) + size_t(px)) * 4];
      // Mixes by coverage, with 127 added to round to nearest: shade 0 at coverage 128 over 240
      // gives 120. The fourth byte stays at the 255 set by fill.
      for (int k = 0; k < 3; ++k) p[k] = uint8_t((shade * a + p[k] * (255 - a) + 127) / 255);
    }
}

const Overlay& MenuPainter::Strip(const Menu& menu, int open) {
  std::string key = std::to_string(open);
  // The line break keeps the labels apart, so that "ab", "c" and "a", "bc" give different keys.
  for (const MenuPopup& p : menu.popups) key += '\n' + p.label;
  if (key == m_stripKey && !m_strip.pixels.empty()) return m_strip;
  m_stripKey = key;
  resize(m_strip, kStripWidth, kStripHeight);
  fill(m_strip, 0, 0, kStripWidth, kStripHeight, 240, 240, 240);
  int left = 0;
  for (size_t i = 0; i < menu.popups.size(); ++i) {
    const int w = LabelWidth(menu.popups[i]);
    if (static_cast<int>(i) == open) fill(m_strip, left, 0, w, kStripHeight, 200, 220, 245);
    DrawText(m_strip, menu.popups[i].label, left + 8, 3, 0);
    left += w;
  }
  m_strip.version = ++m_versions;
  return m_strip;
}

const Overlay& MenuPainter::Popup(const Menu& menu, int popup, int hover) {
  if (popup < 0 || popup >= static_cast<int>(menu.popups.size())) {
    resize(m_popup, 0, 0);
    // Without this, opening the same popup again would rely on the pixel check alone to be
    // redrawn.
    m_popupKey.clear();
    return m_popup;
  }
  const auto& items = menu.popups[size_t(popup)].items;
  std::string key = std::to_string(popup) + ' ' + std::to_string(hover);
  // The grayed state belongs in the key because it changes both the text shade and whether
  // hovering highlights the item.
  for (const MenuItem& it : items) key += '\n' + it.label + (it.grayed ? "0" : "1");
  if (key == m_popupKey && !m_popup.pixels.empty()) return m_popup;
  m_popupKey = key;
  // The extra 4 pixels are a margin of 2 above and below the items: five items give 22 * 5 + 4 =
  // 114.
  resize(m_popup, kPopupWidth, kMenuItemHeight * static_cast<int>(items.size()) + 4);
  m_popup.x = PopupLeft(menu, popup);
  m_popup.y = kStripHeight;
  fill(m_popup, 0, 0, m_popup.width, m_popup.height, 250, 250, 250);
  outline(m_popup, 0, 0, m_popup.width, m_popup.height, 150);
  for (size_t k = 0; k < items.size(); ++k) {
    const int y = 2 + kMenuItemHeight * static_cast<int>(k);
    if (static_cast<int>(k) == hover && !items[k].grayed)
      fill(m_popup, 2, y, kPopupWidth - 4, kMenuItemHeight, 200, 220, 245);
    DrawText(m_popup, items[k].label, 24, y + 3, items[k].grayed ? 150 : 0);
  }
  m_popup.version = ++m_versions;
  return m_popup;
}

}  // namespace plat::sdl
