/*
 * Paints an edit box into a pixel overlay that is kept per box. Paint builds a key from the box's
 * state and, when it differs from the last one, clears the overlay to white and lays the text down
 * from left to right in runs, each starting where the one before it ended.
 */
#include "platform/sdl/sdl_edit_box.h"

#include <algorithm>

#include "platform/cp932.h"

namespace plat::sdl {
namespace {

// The rectangle is cut to the overlay, so callers may pass one that sticks out: x = -3 with w = 5
// fills columns 0 and 1.
void fill(Overlay& o, int x, int y, int w, int h, const uint8_t bgr[3]) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, o.width), y1 = std::min(y + h, o.height);
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i) {
      uint8_t* p = &o.pixels[(size_t(j) * size_t(o.width) + size_t(i)) * 4];
      p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2], p[3] = 255;
    }
}

constexpr uint8_t kWhite[3] = {255, 255, 255}, kBlack[3] = {0, 0, 0}, kHighlight[3] = {215, 120, 0};
// The IME's composition font: 16 pixels, regular.
constexpr int kCompositionHeight = 16;

}  // namespace

int EditBoxPainter::Run(Overlay& o, const std::string& sjis, int x, int y, int height, const uint8_t fg[3],
                        const uint8_t* bg, bool underline) {
  if (sjis.empty()) return 0;
  TextBitmap bm = m_font && m_font->Ready() ? m_font->Render(sjis_to_utf8(sjis), height) : TextBitmap{};
  // One column more than the glyphs, for the shifted second pass; the next run starts after it.
  const int w = bm.width + 1;
  if (bg) fill(o, x, y, w, height, bg);
  // Bold: the glyphs twice, the second one pixel to the right.
  for (int pass = 0; pass < 2; ++pass)
    for (int r = 0; r < bm.height; ++r)
      for (int c = 0; c < bm.width; ++c) {
        const int a = bm.coverage[size_t(r) * size_t(bm.width) + size_t(c)];
        const int px = x + c + pass, py = y + r;
        if (!a || px < 0 || py < 0 || px >= o.width || py >= o.height) continue;
        uint8_t* p = &o.pixels[(size_t(py) * size_t(o.width) + size_t(px)) * 4];
        // Blends by coverage and rounds to nearest: black over white at a = 128 gives (255 * 127 +
        // 127) / 255 = 127. Alpha stays at the 255 that fill left there.
        for (int k = 0; k < 3; ++k) p[k] = uint8_t((fg[k] * a + p[k] * (255 - a) + 127) / 255);
      }
  if (underline) fill(o, x, y + height - 2, w, 1, fg);
  return w;
}

const Overlay& EditBoxPainter::Paint(const EditBox& box, int top) {
  Painted& p = m_boxes[&box];
  const RECT& rc = box.Rect();
  const std::string& t = box.Text();
  // The selection may run backwards or reach past the text: ends 7 and 2 in a text of 5 bytes give
  // a = 2 and b = 5, so the substr calls below stay in range.
  const size_t a = std::min({box.SelStart(), box.SelEnd(), t.size()});
  const size_t b = std::min(std::max(box.SelStart(), box.SelEnd()), t.size());
  std::string key = t + '\n' + box.Composition() + '\n' + std::to_string(a) + ' ' + std::to_string(b) + ' ' +
                    std::to_string(box.HasFocus()) + ' ' + std::to_string(rc.left) + ',' + std::to_string(rc.top) + ',' +
                    std::to_string(rc.right) + ',' + std::to_string(rc.bottom) + ' ' + std::to_string(top);
  Overlay& o = p.overlay;
  o.x = rc.left;
  o.y = rc.top + top;
  if (key == p.key && o.version != 0) return o;
  p.key = std::move(key);
  o.width = std::max<int>(1, rc.right - rc.left);
  o.height = std::max<int>(1, rc.bottom - rc.top);
  o.pixels.assign(size_t(o.width) * size_t(o.height) * 4, 0);
  fill(o, 0, 0, o.width, o.height, kWhite);
  const int height = std::max(1, box.FontHeight());
  const int y = std::max(0, (o.height - height) / 2);
  int x = 2;
  x += Run(o, t.substr(0, a), x, y, height, kBlack, nullptr, false);
  x += Run(o, t.substr(a, b - a), x, y, height, kWhite, kHighlight, false);
  // With nothing selected the caret stands where the two runs meet; the composition is there.
  const int caret = x;
  if (box.Composing())
    x += Run(o, box.Composition(), x, std::max(0, (o.height - kCompositionHeight) / 2), kCompositionHeight, kBlack,
             nullptr, true);
  Run(o, t.substr(b), x, y, height, kBlack, nullptr, false);
  // Drawn after the text that follows it, so that the glyphs there cannot cover it.
  if (box.HasFocus() && a == b && !box.Composing()) fill(o, caret, y, 1, height, kBlack);
  ++o.version;
  return o;
}

}  // namespace plat::sdl
