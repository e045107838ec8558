/*
 * Turns a line of text into a coverage bitmap. The constructor opens FreeType and then the face
 * that fontconfig picks; if either step fails, Render returns an empty bitmap. Otherwise Render
 * decodes the text and goes over it twice: once to add up the advances for the bitmap's width,
 * once to draw each glyph at the pen.
 */
#include "platform/sdl/menu_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace plat::sdl {
namespace {

std::string find_japanese_font() {
  std::string path;
  if (!FcInit()) return path;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("IPAGothic"));
  // Both substitutions must come before the match. FcFontMatch returns the nearest font it has, so
  // the language and family above are preferences, not guarantees.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  if (FcPattern* m = FcFontMatch(nullptr, pat, &res)) {
    FcChar8* file = nullptr;
    // The file name belongs to the matched pattern, so it is copied before that is destroyed.
    if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && file) path = reinterpret_cast<char*>(file);
    FcPatternDestroy(m);
  }
  FcPatternDestroy(pat);
  return path;
}

std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length and the top bits, and each further byte adds six. E3 81 82
    // goes 0x3, 0xC1, 0x3042. A sequence cut off by the end of the string yields the bits read so
    // far.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

}  // namespace

MenuFont::MenuFont() {
  FT_Library lib;
  if (FT_Init_FreeType(&lib) != 0) return;
  m_library = lib;
  std::string path = find_japanese_font();
  FT_Face face;
  if (!path.empty() && FT_New_Face(lib, path.c_str(), 0, &face) == 0) m_face = face;
}

MenuFont::~MenuFont() {
  // The face belongs to the library, so it has to be released first.
  if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

TextBitmap MenuFont::Render(const std::string& utf8, int pixel_height) {
  TextBitmap bm;
  if (!m_face) return bm;
  auto face = static_cast<FT_Face>(m_face);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height));
  std::u32string text = decode_utf8(utf8);
  // FreeType metrics are in 64ths of a pixel, hence the shifts. The descender is negative below
  // the baseline, so subtracting it adds to the height.
  int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  int height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  int width = 0;
  for (char32_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0) width += static_cast<int>(face->glyph->advance.x >> 6);
  }
  bm.width = std::max(width, 1);
  bm.height = std::max(height, 1);
  bm.coverage.assign(static_cast<size_t>(bm.width) * bm.height, 0);
  int pen = 0;
  for (char32_t c : text) {
    if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot g = face->glyph;
    for (unsigned r = 0; r < g->bitmap.rows; ++r) {
      // bitmap_top counts upwards from the baseline to the glyph's top row, while y counts down
      // from the top of the bitmap.
      int y = ascent - g->bitmap_top + static_cast<int>(r);
      if (y < 0 || y >= bm.height) continue;
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        int x = pen + g->bitmap_left + static_cast<int>(col);
        if (x < 0 || x >= bm.width) continue;
        uint8_t v = g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + col];
        uint8_t& d = bm.coverage[static_cast<size_t>(y) * bm.width + x];
        // Where neighbouring glyphs overlap, the stronger coverage stays, so a later glyph doesn't
        // erase an earlier one.
        d = std::max(d, v);
      }
    }
    pen += static_cast<int>(g->advance.x >> 6);
  }
  return bm;
}

}  // namespace plat::sdl
