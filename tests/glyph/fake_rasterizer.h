// A rasteriser of known blocks for the glyph renderer's tests.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "gfx/anti_font.h"

struct FakeRasterizer : IGlyphRasterizer {
  enum class Mode {
    Dot,      // the white pass fills display rows 0..3, columns 0..3: one coverage pixel at (0, 0);
              // a bold font fills columns 0..7, a second pixel at (1, 0)
    Columns,  // the white pass fills the whole surface with red = 80 * (column % 4)
    Record,   // draws nothing, only records
  };
  struct Call {
    int32_t x, y;
    std::string bytes;
    uint32_t colour;
  };
  Mode mode = Mode::Dot;
  std::map<uint32_t, int32_t> widths;  // B + C per code; a missing code fails the call
  int32_t descent = 0;
  std::vector<Call> calls;
  std::vector<LOGFONTA> selected;

  void SelectFont(const LOGFONTA& lf) override { selected.push_back(lf); }
  int32_t Descent() override { return descent; }
  bool ReferenceABC(const plat::Font*, const LOGFONTA&, uint32_t code, ABC& out) override {
    auto it = widths.find(code);
    if (it == widths.end()) return false;
    out.abcA = 1;
    out.abcB = static_cast<uint32_t>(it->second - 3);
    out.abcC = 3;
    return true;
  }
  void TextOut(const plat::TextTarget& t, int32_t x, int32_t y, const char* bytes, size_t n, uint32_t colour) override {
    calls.push_back({x, y, std::string(bytes, n), colour});
    if (colour != 0xFFFFFF || mode == Mode::Record) return;
    const bool bold = !selected.empty() && selected.back().lfWeight >= FW_BOLD;
    int32_t rows = mode == Mode::Dot ? 4 : t.height, cols = mode == Mode::Dot ? (bold ? 8 : 4) : t.width;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < cols; ++c) {
        uint8_t* p = t.top + ptrdiff_t(r) * t.stride + ptrdiff_t(c) * t.bytes_per_pixel;
        uint8_t v = mode == Mode::Dot ? 255 : static_cast<uint8_t>(80 * (c % 4));
        p[0] = p[1] = p[2] = v;
      }
  }
};

// A font description as the virtual screens make it.
inline LOGFONTA make_font(const std::string& face_sjis, int32_t height, int32_t weight = FW_NORMAL) {
  LOGFONTA lf;
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  face_sjis.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
  return lf;
}
