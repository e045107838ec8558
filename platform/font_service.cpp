// The font service over FreeType: faces, metrics, monochrome TextOutA, grey outlines, and one
// LRU cache of rendered glyphs shared by every font object of the same face and size.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/cp932.h"
#include "platform/font.h"

namespace plat {
namespace {

std::mutex g_lock;  // FreeType objects are not thread-safe; every entry point holds this
FT_Library g_library = nullptr;

// Opens FreeType on first use; a failed start leaves null, so the next call tries again. The
// caller holds g_lock.
FT_Library library() {
  if (!g_library && FT_Init_FreeType(&g_library) != 0) g_library = nullptr;
  return g_library;
}

// Monochrome and grey renderings of one glyph are separate entries, as their pixels differ.
struct GlyphKey {
  uint64_t face_id;
  uint32_t glyph;
  bool mono;
  bool operator==(const GlyphKey& o) const { return face_id == o.face_id && glyph == o.glyph && mono == o.mono; }
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    // The odd multiplier spreads the small consecutive face ids over all the bits. The glyph is
    // shifted to leave the low bit for `mono`: glyph 5 in monochrome contributes 11.
    return std::hash<uint64_t>()(k.face_id * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.glyph) << 1 | k.mono));
  }
};

// A rendered glyph: one byte per pixel, 0..255 (monochrome glyphs hold only 0 and 255).
struct Rendered {
  // `left` runs from the pen to the bitmap's left edge; `top` runs from the baseline up to its
  // first row, positive upwards.
  int32_t left = 0, top = 0, width = 0, rows = 0;
  int32_t advance = 0;  // pixels
  std::vector<uint8_t> bits;
};

// Least recently used entries go first once the cache holds this many glyphs.
constexpr size_t kGlyphCacheCapacity = 4096;

class GlyphCache {
 public:
  const Rendered* Find(const GlyphKey& k) {
    auto it = m_index.find(k);
    if (it == m_index.end()) return nullptr;
    // Splicing moves the node to the front without copying it, so the iterators in m_index and
    // pointers to the glyph stay valid.
    m_order.splice(m_order.begin(), m_order, it->second);
    return &it->second->second;
  }
  // Call only after Find has missed: a key already present would leave its old node in the list.
  // The returned pointer lasts until the entry is evicted, so use it before rendering further
  // glyphs.
  const Rendered* Insert(const GlyphKey& k, Rendered r) {
    m_order.emplace_front(k, std::move(r));
    m_index[k] = m_order.begin();
    if (m_order.size() > kGlyphCacheCapacity) {
      // The index entry goes first because its key is read from the node about to be destroyed.
      m_index.erase(m_order.back().first);
      m_order.pop_back();
    }
    return &m_order.front().second;
  }

 private:
  std::list<std::pair<GlyphKey, Rendered>> m_order;
  std::unordered_map<GlyphKey, std::list<std::pair<GlyphKey, Rendered>>::iterator, GlyphKeyHash> m_index;
};

GlyphCache& glyph_cache() {
  static GlyphCache c;
  return c;
}

// Equal faces at equal sizes share one id, and so their cached glyphs.
uint64_t face_id_for(const std::string& what) {
  static std::map<std::string, uint64_t> ids;
  // The first name gets id 1, and a known name keeps the id it has, since emplace does not
  // overwrite. The map has no lock of its own and relies on g_lock.
  auto [it, fresh] = ids.emplace(what, ids.size() + 1);
  (void)fresh;
  return it->second;
}

// FreeType's 26.6 fixed point to whole pixels, halves going up: 96 (1.5 pixels) gives 2 and 95
// gives 1.
int32_t round26(FT_Pos v) { return static_cast<int32_t>((v + 32) >> 6); }

// Characters that CP932 maps to code points fonts often lack, with the look-alike to try.
char32_t alternative(char32_t c) {
  switch (c) {
    case 0x2015: return 0x2014;
    case 0x2014: return 0x2015;
    case 0xFF5E: return 0x301C;
    case 0x301C: return 0xFF5E;
    case 0x2225: return 0x2016;
    case 0xFF0D: return 0x2212;
    default: return 0;
  }
}

// Decodes the first character only and does not check continuation bytes. Empty or cut-off input
// gives 0. The bytes E3 81 82 build up 3, then 0xC1, then 0x3042.
char32_t decode_one_utf8(const std::string& s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (static_cast<int>(s.size()) < n) return 0;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[k]) & 0x3F);
  return cp;
}

// The gap between the two ranges holds the half-width katakana, which are single bytes.
bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

struct Font::Impl {
  FT_Face face = nullptr;
  uint64_t face_id = 0;
  bool embolden = false;
  bool oblique = false;
  // FT_Done_Face needs g_lock, so an Impl may be destroyed only while it is held.
  ~Impl() {
    if (face) FT_Done_Face(face);
  }

  // Returns 0, the font's "missing glyph" shape, when neither the character nor its look-alike is
  // present. Render treats 0 like any other glyph.
  uint32_t GlyphIndex(uint32_t code) const {
    char32_t cp = sjis_code_to_unicode(code);
    if (cp == 0) return 0;
    uint32_t g = FT_Get_Char_Index(face, cp);
    if (g == 0 && alternative(cp) != 0) g = FT_Get_Char_Index(face, alternative(cp));
    return g;
  }

  // Caller holds g_lock.
  const Rendered* Render(uint32_t glyph, bool mono) {
    GlyphKey key{face_id, glyph, mono};
    if (const Rendered* r = glyph_cache().Find(key)) return r;
    Rendered out;
    FT_Int32 flags = mono ? (FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(face, glyph, flags) == 0) {
      FT_GlyphSlot slot = face->glyph;
      // Read before the slot is altered: FT_GlyphSlot_Embolden changes the slot's own advance, and
      // the fixed 64 units below are used instead.
      FT_Pos advance = slot->advance.x;
      if (oblique) FT_GlyphSlot_Oblique(slot);
      if (embolden) {
        FT_GlyphSlot_Embolden(slot);
        advance += 64;  // a synthesised bold is one pixel wider, as GDI makes it
      }
      // Set before rendering, so a glyph without a bitmap still moves the pen.
      out.advance = round26(advance);
      if (FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bm = slot->bitmap;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = static_cast<int32_t>(bm.width);
        out.rows = static_cast<int32_t>(bm.rows);
        out.bits.assign(size_t(out.width) * size_t(out.rows), 0);
        for (int32_t y = 0; y < out.rows; ++y) {
          // FreeType's rows are `pitch` bytes apart and may be padded; the copy is packed to
          // exactly `width` bytes a row.
          const uint8_t* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
          uint8_t* dst = out.bits.data() + size_t(y) * size_t(out.width);
          // Monochrome bitmaps hold eight pixels a byte, leftmost in the top bit: x = 10 is bit 5
          // of byte 1.
          for (int32_t x = 0; x < out.width; ++x)
            dst[x] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : src[x];
        }
      }
    }
    return glyph_cache().Insert(key, std::move(out));
  }
};

TextTarget bottom_up_target(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, int32_t bpp) {
  TextTarget t;
  // With height 3 and pitch 8 the top row starts at byte 16 and the stride is -8, so row 2 lands
  // on byte 0. An empty bitmap keeps `bits`, as the sum would point before it.
  t.top = height > 0 ? bits + ptrdiff_t(height - 1) * pitch : bits;
  t.width = width;
  t.height = height;
  t.stride = -pitch;
  t.bytes_per_pixel = bpp;
  return t;
}

TextTarget top_down_target(uint8_t* bits, int32_t width, int32_t height, int32_t pitch, int32_t bpp) {
  TextTarget t;
  t.top = bits;
  t.width = width;
  t.height = height;
  t.stride = pitch;
  t.bytes_per_pixel = bpp;
  return t;
}

char32_t sjis_code_to_unicode(uint32_t code) {
  if (code > 0xFFFF) return 0;
  // Filled as codes are asked for. 0xFFFFFFFF means not looked up yet, while 0 is a stored answer:
  // no character.
  static std::vector<char32_t> table(0x10000, 0xFFFFFFFFu);
  // A separate lock is needed because GlyphIndex calls this while g_lock is held, and taking that
  // again would deadlock.
  static std::mutex lock;
  std::lock_guard<std::mutex> lk(lock);
  char32_t& slot = table[code];
  if (slot == 0xFFFFFFFFu) {
    std::string bytes;
    // Two-byte codes carry the lead byte on top: 0x82A0 becomes the bytes 82 A0.
    if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
    bytes.push_back(static_cast<char>(code & 0xFF));
    std::string u = sjis_to_utf8(bytes);
    char32_t cp = decode_one_utf8(u);
    unsigned char first = u.empty() ? 0 : static_cast<unsigned char>(u[0]);
    size_t one = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    // A code whose bytes do not form exactly one character has no glyph.
    slot = (cp == 0xFFFD || u.size() != one) ? 0 : cp;
  }
  return slot;
}

std::unique_ptr<Font> Font::Create(const LOGFONTA& lf) {
  ResolvedFace rf;
  // A name may fill all 32 bytes with no terminator, so the length is bounded.
  std::string face_name(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
  // Runs before g_lock is taken, so the fontconfig and FreeType locks are never nested here.
  if (!resolve_face(face_name, lf.lfWeight, lf.lfItalic != 0, rf)) return nullptr;
  std::lock_guard<std::mutex> lk(g_lock);
  FT_Library lib = library();
  if (!lib) return nullptr;
  // Declared after the lock, so on an early return the Impl is destroyed, and its face closed,
  // while the lock is still held.
  auto impl = std::make_unique<Impl>();
  if (FT_New_Face(lib, rf.file.c_str(), rf.index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  FT_Face face = impl->face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  int32_t upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  // Without an OS/2 table the face's own ascender and descender serve; FreeType gives the
  // descender as negative, hence the sign change.
  int32_t win_asc = os2 ? os2->usWinAscent : face->ascender;
  int32_t win_desc = os2 ? os2->usWinDescent : -face->descender;
  if (win_asc + win_desc <= 0) {
    win_asc = upem * 7 / 8;
    win_desc = upem / 8;
  }
  // A negative height is the em size, a positive one the cell height; 0 is GDI's default.
  int64_t height = lf.lfHeight;
  // For a cell height the em is scaled so that ascent plus descent fill the cell. Height 20 with
  // 1000 units per em and 1250 units of ascent plus descent gives 1024, which is 16 pixels.
  FT_F26Dot6 em26 = height < 0 ? FT_F26Dot6(-height * 64)
                    : height > 0 ? FT_F26Dot6((height * 64 * upem + (win_asc + win_desc) / 2) / (win_asc + win_desc))
                                 : FT_F26Dot6(12 * 64);
  em26 = std::clamp<FT_F26Dot6>(em26, 64, 4096 * 64);
  FT_F26Dot6 width26 = em26;
  // lfWidth asks for an average character width, so the horizontal em is stretched to meet it: 8
  // pixels with an average of 500 units in 1000 gives 1024, or 16 pixels. Otherwise the width
  // follows the height.
  if (lf.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0)
    width26 = std::clamp<FT_F26Dot6>(FT_F26Dot6(int64_t(lf.lfWidth) * 64 * upem / os2->xAvgCharWidth), 64, 4096 * 64);
  // At 72 dpi a point is one pixel, so the sizes above are taken as pixels.
  if (FT_Set_Char_Size(face, width26, em26, 72, 72) != 0) return nullptr;
  impl->embolden = rf.embolden;
  impl->oblique = rf.oblique;
  // The key names everything that changes the rendered pixels. A setting left out would let two
  // different fonts share cached glyphs.
  impl->face_id = face_id_for(rf.file + '\n' + std::to_string(rf.index) + '\n' + std::to_string(width26) + 'x' +
                              std::to_string(em26) + (rf.embolden ? "b" : "") + (rf.oblique ? "i" : ""));

  std::unique_ptr<Font> f(new Font);
  f->m_desc = lf;
  f->m_file = rf.file;
  f->m_family = rf.family;
  TEXTMETRICA& tm = f->m_metrics;
  // These scales turn font units into 26.6 pixels through FT_MulFix, and round26 then gives whole
  // pixels.
  FT_Fixed ys = face->size->metrics.y_scale, xs = face->size->metrics.x_scale;
  tm.tmAscent = round26(FT_MulFix(win_asc, ys));
  tm.tmDescent = round26(FT_MulFix(win_desc, ys));
  // Summed from the rounded parts, so height equals ascent plus descent exactly.
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  // The part of the cell beyond the em: a 20-pixel cell over a 16-pixel em leaves 4.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - round26(em26));
  tm.tmAveCharWidth = os2 ? round26(FT_MulFix(os2->xAvgCharWidth, xs)) : round26(width26) / 2;
  tm.tmMaxCharWidth = round26(FT_MulFix(face->bbox.xMax - face->bbox.xMin, xs));
  tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
  tm.tmOverhang = rf.embolden ? 1 : 0;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  // The low bit set means variable pitch, as GDI has it; 2 and 4 mark an outline font.
  tm.tmPitchAndFamily = static_cast<uint8_t>((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | 2 | 4);
  tm.tmCharSet = SHIFTJIS_CHARSET;
  f->m_impl = std::move(impl);
  return f;
}

Font::~Font() {
  std::lock_guard<std::mutex> lk(g_lock);
  // Reset here rather than left to member destruction, which would happen after the lock is
  // released.
  m_impl.reset();
}

bool Font::CharABCWidths(uint32_t code, ABC& out) const {
  std::lock_guard<std::mutex> lk(g_lock);
  // Measures the monochrome rendering, the same one TextOut draws, so widths agree with the
  // pixels.
  const Rendered* r = m_impl->Render(m_impl->GlyphIndex(code), true);
  // A blank glyph such as a space has no box, so its whole advance is reported as B.
  if (r->width == 0) {
    out.abcA = 0;
    out.abcB = static_cast<uint32_t>(std::max(r->advance, 0));
    out.abcC = 0;
  } else {
    out.abcA = r->left;
    out.abcB = static_cast<uint32_t>(r->width);
    // A, B and C add up to the advance: advance 16, left 1 and width 13 leave C at 2. C goes
    // negative when the glyph reaches past its advance.
    out.abcC = r->advance - r->left - r->width;
  }
  return true;
}

void Font::TextOut(const TextTarget& t, int32_t x, int32_t y, std::string_view sjis, uint32_t colorref) const {
  if (!t.top || (t.bytes_per_pixel != 3 && t.bytes_per_pixel != 4)) return;
  // A COLORREF holds red in its low byte and blue in its third.
  const uint8_t b = static_cast<uint8_t>(colorref >> 16), g = static_cast<uint8_t>(colorref >> 8),
                r = static_cast<uint8_t>(colorref);
  std::lock_guard<std::mutex> lk(g_lock);
  // The pen is 64-bit so that long text or extreme positions do not overflow before clipping.
  int64_t pen = x;
  const int64_t baseline = int64_t(y) + m_metrics.tmAscent;
  for (size_t i = 0; i < sjis.size();) {
    unsigned char c = static_cast<unsigned char>(sjis[i]);
    uint32_t code = c;
    // A lead byte at the very end has no trail byte and is looked up as a single-byte code.
    if (is_lead(c) && i + 1 < sjis.size()) {
      code = uint32_t(c) << 8 | static_cast<unsigned char>(sjis[i + 1]);
      i += 2;
    } else {
      i += 1;
    }
    const Rendered* gl = m_impl->Render(m_impl->GlyphIndex(code), true);
    int64_t ox = pen + gl->left, oy = baseline - gl->top;
    for (int32_t row = 0; row < gl->rows; ++row) {
      int64_t ty = oy + row;
      // Clipping is by row and by pixel, so a glyph crossing an edge is partly drawn.
      if (ty < 0 || ty >= t.height) continue;
      uint8_t* line = t.top + ptrdiff_t(ty) * t.stride;
      const uint8_t* src = gl->bits.data() + size_t(row) * size_t(gl->width);
      for (int32_t col = 0; col < gl->width; ++col) {
        int64_t tx = ox + col;
        if (!src[col] || tx < 0 || tx >= t.width) continue;
        uint8_t* p = line + ptrdiff_t(tx) * t.bytes_per_pixel;
        p[0] = b;
        p[1] = g;
        p[2] = r;
        if (t.bytes_per_pixel == 4) p[3] = 0;
      }
    }
    // Done even when nothing was visible, so text starting left of the plane still enters it at
    // the right place.
    pen += gl->advance;
  }
}

uint32_t Font::GlyphOutline(uint32_t code, uint32_t format, GLYPHMETRICS* gm, uint32_t size, void* buffer) const {
  uint32_t levels = format == GGO_GRAY2_BITMAP ? 4 : format == GGO_GRAY4_BITMAP ? 16 : format == GGO_GRAY8_BITMAP ? 64 : 0;
  if (levels == 0) return GDI_ERROR;
  std::lock_guard<std::mutex> lk(g_lock);
  const Rendered* r = m_impl->Render(m_impl->GlyphIndex(code), false);
  // Rounds the width up to a multiple of four: 13 becomes 16.
  uint32_t pitch = (uint32_t(r->width) + 3) & ~3u;
  uint32_t need = pitch * uint32_t(r->rows);
  if (gm) {
    // A blank glyph reports a 1 by 1 box although the size it needs is 0.
    gm->gmBlackBoxX = r->width > 0 ? uint32_t(r->width) : 1;
    gm->gmBlackBoxY = r->rows > 0 ? uint32_t(r->rows) : 1;
    gm->gmptGlyphOrigin.x = r->left;
    gm->gmptGlyphOrigin.y = r->top;
    gm->gmCellIncX = static_cast<int16_t>(r->advance);
    gm->gmCellIncY = 0;
  }
  // The metrics are already filled in by now, so a size query returns them too.
  if (!buffer) return need;
  if (size < need) return GDI_ERROR;
  auto* out = static_cast<uint8_t*>(buffer);
  // Clears the padding bytes at the row ends, which the loop does not write.
  std::memset(out, 0, need);
  // Scales 0..255 to 0..levels with rounding: with 16 levels, 128 gives (2048 + 127) / 255 = 8 and
  // 255 gives 16.
  for (int32_t y = 0; y < r->rows; ++y)
    for (int32_t x = 0; x < r->width; ++x)
      out[size_t(y) * pitch + size_t(x)] =
          static_cast<uint8_t>((uint32_t(r->bits[size_t(y) * size_t(r->width) + size_t(x)]) * levels + 127) / 255);
  return need;
}

}  // namespace plat
