// The font service: the engine's GDI font calls (CreateFontIndirectA, GetTextMetricsA,
// GetCharABCWidthsA, GetGlyphOutlineA, TextOutA, EnumFontFamiliesExA) over FreeType and
// fontconfig. Text and character codes are CP932; the conversion happens here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

struct LOGFONTA {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

struct TEXTMETRICA {
  int32_t tmHeight = 0;
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;
  int32_t tmExternalLeading = 0;
  int32_t tmAveCharWidth = 0;
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  int32_t tmDigitizedAspectX = 96;
  int32_t tmDigitizedAspectY = 96;
  uint8_t tmFirstChar = 0x20;
  uint8_t tmLastChar = 0xFF;
  uint8_t tmDefaultChar = 0x1F;
  uint8_t tmBreakChar = 0x20;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;
  uint8_t tmCharSet = 0;
};

struct ABC {
  int32_t abcA = 0;
  uint32_t abcB = 0;
  int32_t abcC = 0;
};

struct GLYPHMETRICS {
  uint32_t gmBlackBoxX = 0;
  uint32_t gmBlackBoxY = 0;
  POINT gmptGlyphOrigin;
  int16_t gmCellIncX = 0;
  int16_t gmCellIncY = 0;
};

struct FIXED {
  uint16_t fract = 0;
  int16_t value = 0;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};

constexpr uint8_t SHIFTJIS_CHARSET = 128;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint32_t TRUETYPE_FONTTYPE = 4;
constexpr uint32_t GGO_GRAY2_BITMAP = 4;
constexpr uint32_t GGO_GRAY4_BITMAP = 5;
constexpr uint32_t GGO_GRAY8_BITMAP = 6;
constexpr uint32_t GDI_ERROR = 0xFFFFFFFFu;

namespace plat {

// A plane text is drawn into, in display orientation: row 0 is the top row at `top`, and
// `stride` bytes (negative for a bottom-up bitmap) lead to the next row down.
struct TextTarget {
  uint8_t* top = nullptr;
  int32_t width = 0, height = 0;
  int32_t stride = 0;
  int32_t bytes_per_pixel = 4;  // 3 (B,G,R) or 4 (B,G,R,A)
};

// Views a bottom-up DIB (rows stored last row first) as a target.
TextTarget bottom_up_target(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, int32_t bpp);
// Views a top-down image as a target.
TextTarget top_down_target(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, int32_t bpp);

class Font {
 public:
  // CreateFontIndirectA: never fails while any outline font is installed or in the game folder;
  // null when there is none at all.
  static std::unique_ptr<Font> Create(const LOGFONTA& lf);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const LOGFONTA& Desc() const { return m_desc; }
  // GetTextMetricsA.
  const TEXTMETRICA& Metrics() const { return m_metrics; }
  // GetCharABCWidthsA for one CP932 code (lead byte * 256 + trail byte, or the byte itself).
  bool CharABCWidths(uint32_t code, ABC& out) const;
  // TextOutA: CP932 text with its cell's top-left at (x, y), monochrome, transparent
  // background; covered pixels take the colour's B, G, R (and alpha 0 on 32-bit planes).
  void TextOut(const TextTarget& target, int32_t x, int32_t y, std::string_view sjis, uint32_t colorref) const;
  // GetGlyphOutlineA for the GGO_GRAY*_BITMAP formats with the identity matrix: levels 0..4,
  // 0..16 or 0..64, rows padded to four bytes. With no buffer it returns the size needed;
  // GDI_ERROR for other formats or a buffer that is too small.
  uint32_t GlyphOutline(uint32_t code, uint32_t format, GLYPHMETRICS* gm, uint32_t size, void* buffer) const;
  // The file and family the face name resolved to (for diagnostics and tests).
  const std::string& FilePath() const { return m_file; }
  const std::string& Family() const { return m_family; }

  struct Impl;

 private:
  Font() = default;
  LOGFONTA m_desc;
  TEXTMETRICA m_metrics;
  std::string m_file, m_family;
  std::unique_ptr<Impl> m_impl;
};

// One face as EnumFontFamiliesExA reports it.
struct FontFamily {
  std::string name;  // CP932
  uint32_t font_type = 0;
  uint8_t charset = 0;
  uint8_t pitch_and_family = 0;
};

// EnumFontFamiliesExA with an empty face name: the installed families that cover the charset's
// language (only SHIFTJIS_CHARSET has members), each once, sorted by name.
std::vector<FontFamily> enum_font_families(uint8_t charset);

// How a face name resolves: the installed font file and face index, and whether bold or
// italic must be synthesised. Exposed for tests.
struct ResolvedFace {
  std::string file;
  int index = 0;
  std::string family;  // UTF-8
  bool embolden = false;
  bool oblique = false;
};
bool resolve_face(std::string_view face_sjis, int32_t weight, bool italic, ResolvedFace& out);

// CP932 code (as GDI takes it) to a Unicode code point; 0 when the code has none.
char32_t sjis_code_to_unicode(uint32_t code);

}  // namespace plat
