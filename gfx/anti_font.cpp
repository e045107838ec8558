/*
 * Turns CP932 text into cached 8-bit coverage bitmaps and blends them in a colour into a 32-bit
 * picture. SetFont fixes height, advance and key number, and Lookup uses these to find a glyph or
 * build it on a miss. A build draws the character at four times its size into one shared surface,
 * as text or from a bitmap resource, with a grey shadow to the left and above, then averages it
 * down. The surface holds one glyph at a time, and the last-hit pointer and index point into nodes
 * the cache owns. SetFont must therefore come before any drawing, and a node may be used only
 * until the next cache flush.
 */
#include "gfx/anti_font.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "res/resources.h"

CAntiFont g_AntiFont;

namespace {

constexpr int32_t kScreenW = 1280, kScreenH = 720, kScreenPitch = 5120;
constexpr int32_t kS = CAntiFont::kSurfaceSize;

// Bytes 0xA0 to 0xDF fall between the two ranges and count as single-byte characters, as CP932 has
// them for half-width katakana.
bool is_glyph_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE); }
// '@' is no lead byte, but it takes the next byte with it: the pair names a picture glyph that
// RenderSpecialGlyph draws.
bool is_two_byte_unit(unsigned char c) { return is_glyph_lead(c) || c == '@'; }

// The length is bounded because a face name may fill the whole array with no terminating zero.
std::string face_of(const LOGFONTA& lf) { return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName)); }

std::string fold(std::string s) {
  // Works byte by byte, so a CP932 trail byte in the A to Z range changes too (0x8343 becomes
  // 0x8363). The result is fit only for comparing with another folded name.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Widened before negating, since the lowest 32-bit value has no positive 32-bit counterpart.
int64_t magnitude(int32_t v) { return v < 0 ? -int64_t(v) : int64_t(v); }

// Heights match by magnitude, so requests for 24 and -24 count as the same font, and face names
// match without regard to ASCII case.
bool same_font(const LOGFONTA& a, const LOGFONTA& b) {
  return magnitude(a.lfHeight) == magnitude(b.lfHeight) && fold(face_of(a)) == fold(face_of(b)) &&
         a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement && a.lfOrientation == b.lfOrientation &&
         a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
         a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet && a.lfOutPrecision == b.lfOutPrecision &&
         a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
         a.lfPitchAndFamily == b.lfPitchAndFamily;
}

// The font service's rasteriser: one 4x font selected at a time, and normal-size fonts made
// on demand when the caller has none at hand.
class FontServiceRasterizer : public IGlyphRasterizer {
 public:
  void SelectFont(const LOGFONTA& lf) override { m_font = plat::Font::Create(lf); }
  int32_t Descent() override { return m_font ? m_font->Metrics().tmDescent : 0; }
  bool ReferenceABC(const plat::Font* reference, const LOGFONTA& normal, uint32_t code, ABC& out) override {
    if (!reference) {
      // same_font ignores the sign of the height, but GDI reads a positive height as cell height
      // and a negative one as character height, giving different widths. The exact height is
      // therefore compared as well before the kept font is reused.
      if (!m_normal || !same_font(m_normal->Desc(), normal) || m_normal->Desc().lfHeight != normal.lfHeight)
        m_normal = plat::Font::Create(normal);
      reference = m_normal.get();
    }
    return reference && reference->CharABCWidths(code, out);
  }
  void TextOut(const plat::TextTarget& surface, int32_t x, int32_t y, const char* bytes, size_t n,
               uint32_t colorref) override {
    if (m_font) m_font->TextOut(surface, x, y, std::string_view(bytes, n), colorref);
  }

 private:
  std::unique_ptr<plat::Font> m_font, m_normal;
};

// Nearest-sample index: trunc(0.5 + s * i / n) in single precision, kept inside the span.
int32_t stretch_index(int32_t s, int32_t i, int32_t n) {
  // For s = 2 and n = 4 the indexes 0 to 3 give 0.5, 1.0, 1.5 and 2.0, so samples 0, 1, 1 and 2.
  // The last lies past the end and is pulled back to 1.
  float f = 0.5f + static_cast<float>(s) * static_cast<float>(i) / static_cast<float>(n);
  int32_t k = static_cast<int32_t>(f);
  return std::min(k, s - 1);
}

// An 8-bit grey picture (rows as stored, `pitch` apart) scaled into rows y0.. of a 256 x 256
// 32-bit buffer at column 0: grey v = trunc(f * byte), alpha 255 where v is not 0.
void stretch_grey(std::vector<uint8_t>& m, int32_t y0, int32_t w, int32_t h, const uint8_t* src, int32_t sw,
                  int32_t sh, int32_t pitch, float f) {
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  for (int32_t i = 0; i < h; ++i) {
    int32_t row = y0 + i;
    if (row < 0 || row >= kS) continue;
    const uint8_t* s = src + ptrdiff_t(stretch_index(sh, i, h)) * pitch;
    uint8_t* d = m.data() + size_t(row) * kS * 4;
    for (int32_t k = 0; k < w && k < kS; ++k) {
      uint8_t v = static_cast<uint8_t>(f * static_cast<float>(s[stretch_index(sw, k, w)]));
      d[k * 4 + 0] = d[k * 4 + 1] = d[k * 4 + 2] = v;
      // Alpha depends on the scaled value, so a byte of 1 at f = 0.5 becomes 0 and is fully
      // transparent.
      d[k * 4 + 3] = v ? 255 : 0;
    }
  }
}

// The alpha blend of two 256 x 256 32-bit buffers, both arithmetic paths.
void blend_rect(std::vector<uint8_t>& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const std::vector<uint8_t>& src,
                int32_t sx, int32_t sy, bool mmx_switch) {
  // An odd width takes the plain path even when the switch is on.
  const bool mmx = mmx_switch && (w % 2) == 0;
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* d = dst.data() + (size_t(dy + r) * kS + size_t(dx)) * 4;
    const uint8_t* s = src.data() + (size_t(sy + r) * kS + size_t(sx)) * 4;
    for (int32_t c = 0; c < w; ++c, d += 4, s += 4) {
      int32_t a = s[3];
      if (mmx) {
        // Alpha loses its lowest bit here: 255 over 0 at alpha 255 gives 255 * 127 >> 7 = 253,
        // where the plain path gives 254. The fourth byte is blended like the colours, while the
        // plain path stores the source alpha.
        for (int b = 0; b < 4; ++b) d[b] = static_cast<uint8_t>(d[b] + (((s[b] - d[b]) * (a >> 1)) >> 7));
      } else {
        for (int b = 0; b < 3; ++b) d[b] = static_cast<uint8_t>(d[b] + (((s[b] - d[b]) * a) >> 8));
        d[3] = static_cast<uint8_t>(a);
      }
    }
  }
}

// A grey packed DIB viewed as rows: pixel pointer, size, pitch; false when it is not one.
struct GreyView {
  const uint8_t* bits = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
};
bool view_grey_dib(const BitmapResource* res, GreyView& v) {
  // The header fields read below all lie within the first 40 bytes.
  if (!res || res->size < 40) return false;
  auto le32 = [&](size_t o) {
    return uint32_t(res->dib[o]) | uint32_t(res->dib[o + 1]) << 8 | uint32_t(res->dib[o + 2]) << 16 |
           uint32_t(res->dib[o + 3]) << 24;
  };
  uint32_t bi_size = le32(0);
  int32_t width = static_cast<int32_t>(le32(4)), height = static_cast<int32_t>(le32(8));
  uint32_t bits = uint32_t(res->dib[14]) | uint32_t(res->dib[15]) << 8;
  uint32_t clr_used = le32(32);
  if (bits != 8 || width <= 0 || height == 0 || bi_size < 40 || bi_size > res->size) return false;
  // A colour count of 0 in a DIB header means the full 256 entries for 8 bits per pixel.
  uint64_t entries = clr_used ? clr_used : 256;
  uint64_t offset = uint64_t(bi_size) + 4 * entries;
  // DIB rows are padded to a multiple of four bytes, so a width of 5 has a pitch of 8.
  uint64_t pitch = (uint64_t(width) + 3) & ~uint64_t(3);
  uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
  // Worked out in 64 bits, so a huge width or height cannot wrap round and pass the test.
  if (offset + pitch * rows > res->size) return false;
  v.bits = res->dib + offset;
  v.width = width;
  v.height = static_cast<int32_t>(rows);
  v.pitch = static_cast<int32_t>(pitch);
  return true;
}

}  // namespace

std::unique_ptr<IGlyphRasterizer> MakeFontServiceRasterizer() { return std::make_unique<FontServiceRasterizer>(); }

CAntiFont::CAntiFont() { m_nKeyId = KeyIdOf(m_sKeySuffix); }
CAntiFont::~CAntiFont() = default;

// Returns to the state before Init, so Init works again afterwards. A rasteriser set through
// SetRasterizer stays in place; the one made here is destroyed.
void CAntiFont::Reset() {
  FreeCache();
  m_hwndOwner = nullptr;
  m_pReference = nullptr;
  m_pnUseMmx = nullptr;
  m_Surface.clear();
  m_lfFont = LOGFONTA{};
  m_lfRequested = LOGFONTA{};
  m_bHasFont = false;
  m_nHeight = m_nAdvance = 0;
  m_sKeySuffix.clear();
  m_KeyIds.clear();
  m_nKeyId = KeyIdOf(m_sKeySuffix);
  m_nBuilds = 0;
  m_bInit = false;
  m_pOwnRasterizer.reset();
}

// The reference font and the switch are borrowed, not copied, and must stay alive while this
// object uses them. The switch is read again at each draw, so a later change takes effect.
int CAntiFont::Init(const plat::Font* reference, HWND owner, int32_t* mmx_switch) {
  if (m_bInit) return 1;
  m_pReference = reference;
  m_hwndOwner = owner;
  m_pnUseMmx = mmx_switch;
  m_Surface.assign(size_t(kSurfacePitch) * kSurfaceSize, 0);
  FreeCache();
  m_bInit = true;
  return 1;
}

// A rasteriser that was set from outside wins; otherwise the font service one is made on first use
// and kept until Reset.
IGlyphRasterizer& CAntiFont::Rasterizer() {
  if (m_pRasterizer) return *m_pRasterizer;
  if (!m_pOwnRasterizer) m_pOwnRasterizer = MakeFontServiceRasterizer();
  return *m_pOwnRasterizer;
}

void CAntiFont::SetFont(const LOGFONTA& lf, const plat::Font* reference) {
  // Compared with the last request rather than the stored font, so that a clamped height
  // does not make every call a change (and a box) again.
  if (m_bHasFont && same_font(lf, m_lfRequested)) return;
  m_lfRequested = lf;
  int64_t mag = magnitude(lf.lfHeight);
  // The glyph is drawn four times as high into 256 rows, so 64 fills the surface exactly and 65
  // would need 260.
  if (mag >= 65) {
    plat::message_box(m_hwndOwner,
                      SJ("設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数です。\n"
                         "ポイント数を小さくしてください。"),
                      SJ("CAntiFontクラス"), MB_OK);
    mag = 64;
  }
  m_lfFont = lf;
  // Always negative or zero, so GDI takes it as character height whichever sign was asked for: 24
  // and -24 both become -96.
  m_lfFont.lfHeight = static_cast<int32_t>(-(mag * 4));
  Rasterizer().SelectFont(m_lfFont);
  m_bHasFont = true;
  m_nHeight = static_cast<int32_t>(mag);
  m_sKeySuffix = std::to_string(m_nHeight) + '/' + std::to_string(m_lfFont.lfWeight) + '/' +
                 std::to_string(m_lfFont.lfItalic) + '/' + fold(face_of(m_lfFont));
  // Going back to an earlier font yields its earlier number, so its glyphs still in the cache are
  // found again.
  m_nKeyId = KeyIdOf(m_sKeySuffix);

  const plat::Font* ref = reference ? reference : m_pReference;
  auto width_of = [&](uint32_t code) -> int64_t {
    ABC abc;
    // Measured with the request as it came, not the 4x font. A failed call counts as width 0,
    // which leaves the height to decide the advance.
    if (!Rasterizer().ReferenceABC(ref, lf, code, abc)) return 0;
    return int64_t(abc.abcB) + abc.abcC;
  };
  int64_t a = std::max(width_of(0x815C), width_of(0x82A0));
  // At height 24 a measured 23 becomes 25, while 24 stays 24.
  if (a < m_nHeight) a = m_nHeight + 1;
  m_nAdvance = static_cast<int32_t>(std::min<int64_t>(a, 4096));
}

uint32_t CAntiFont::KeyIdOf(const std::string& suffix) {
  // The map size is taken before the insertion, so new suffixes get 0, 1, 2 and so on, and a known
  // suffix keeps its number.
  return m_KeyIds.try_emplace(suffix, static_cast<uint32_t>(m_KeyIds.size())).first->second;
}

// Going through uint32_t keeps a negative code from spreading its sign into the font number. Font
// 3 with code 0x82A0 gives 0x3000082A0.
uint64_t CAntiFont::CacheKey(int32_t code) const { return uint64_t(m_nKeyId) << 32 | uint32_t(code); }

const GlyphCacheNode* CAntiFont::Lookup(int32_t code, const char* text) {
  const uint64_t key = CacheKey(code);
  // An outlined cell asks for one glyph many times in a row.
  if (m_pLastHit && m_nLastKey == key) return m_pLastHit;
  if (auto it = m_Index.find(key); it != m_Index.end()) {
    m_nLastKey = key;
    return m_pLastHit = it->second;
  }
  // The test comes before the new glyph is added, so the total can pass the limit by one glyph.
  // With 768-byte bitmaps, 1366 glyphs fit and the next miss empties the cache. That frees every
  // node, so pointers from earlier calls die here.
  if (m_nCacheBytes > kCacheLimit) FreeCache();
  auto node = std::make_unique<GlyphCacheNode>();
  node->code = code;
  node->height = m_nHeight;
  node->weight = m_lfFont.lfWeight;
  node->italic = m_lfFont.lfItalic;
  node->width = BitmapWidth();
  // At height 20 room is made for 24 rows; BuildCoverage fills 20 and the rest stay 0.
  node->size = static_cast<uint32_t>(uint64_t((m_nHeight + 7) & ~7) * uint64_t(node->width));
  node->bitmap.assign(node->size, 0);
  node->face = face_of(m_lfFont).substr(0, 35);
  BuildCoverage(text, node->bitmap.data(), node->width);
  ++m_nBuilds;
  m_nCacheBytes += node->size;
  // The node itself does not move when the vector grows, so the index can keep this plain pointer.
  GlyphCacheNode* raw = node.get();
  m_Cache.push_back(std::move(node));
  m_Index.emplace(key, raw);
  m_nLastKey = key;
  return m_pLastHit = raw;
}

uint32_t CAntiFont::GetGlyph(int32_t code, const char* text, const uint8_t** out) {
  const GlyphCacheNode* n = Lookup(code, text);
  if (out) *out = n->bitmap.data();
  return n->size;
}

// The index and the last hit point into the nodes, so they must go along with them. Key numbers
// and the build count are kept.
void CAntiFont::FreeCache() {
  m_Index.clear();
  m_pLastHit = nullptr;
  m_Cache.clear();
  m_nCacheBytes = 0;
}

void CAntiFont::RenderGlyph(const char* bytes, size_t n) {
  int32_t e = 0, d = 0;
  static const std::string meiryo = SJ("メイリオ");
  // Both names are folded because folding also alters CP932 trail bytes; an unfolded name might
  // never match.
  if (fold(face_of(m_lfFont)) == fold(meiryo)) {
    int32_t h4 = m_nHeight * 4;
    // e and d move the glyph up, in 4x pixels: a descent of 20 gives e = 10, and with d = 4 the
    // white text starts at y = 2 - 10 - 4 = -12.
    e = std::clamp(Rasterizer().Descent() / 2, 0, h4);
    uint32_t code = n == 2 ? uint32_t(static_cast<unsigned char>(bytes[0])) << 8 | static_cast<unsigned char>(bytes[1])
                           : static_cast<unsigned char>(bytes[0]);
    switch (code) {
      case 0x8270: case 0x8290: case 0x8291: case 0x8299: d = 4; break;
      case 0x8287: d = 8; break;
      case 0x828A: d = 9; break;
      default: break;
    }
  }
  plat::TextTarget t = plat::bottom_up_target(m_Surface.data(), kS, kS, kSurfacePitch, 3);
  // The two grey copies lie two 4x pixels, half a final pixel, to the left of and above the white
  // one. White goes last so that it covers them where they overlap.
  Rasterizer().TextOut(t, 0, 2 - e - d, bytes, n, kShadowGrey);
  Rasterizer().TextOut(t, 2, -e - d, bytes, n, kShadowGrey);
  Rasterizer().TextOut(t, 2, 2 - e - d, bytes, n, 0xFFFFFF);
}

void CAntiFont::RenderSpecialGlyph(char which) {
  GreyView v;
  if (!view_grey_dib(FindBitmapResource(which == '1' ? "FONT01" : "FONT00"), v)) return;  // a blank glyph
  const int32_t h4 = m_nHeight * 4;
  const bool mmx = UseMmx();
  std::vector<uint8_t> m(size_t(kS) * kS * 4, 0), nbuf(size_t(kS) * kS * 4, 0);
  // Rows are stored bottom-up, so the top of the cell is at the end of the buffer: at height 24
  // the picture fills rows 160 to 255. Half brightness makes the shadow.
  stretch_grey(m, kS - h4, h4, h4, v.bits, v.width, v.height, v.pitch, 0.5f);
  blend_rect(nbuf, 0, 0, kS - 2, kS, m, 2, 0, mmx);  // shadow to the left
  // A higher row number is higher on display, so writing from row 2 on moves the copy up.
  blend_rect(nbuf, 0, 2, kS, kS - 2, m, 0, 0, mmx);  // shadow above
  // Covers the same rectangle as the half-bright picture, so nothing of that remains in m.
  stretch_grey(m, kS - h4, h4, h4, v.bits, v.width, v.height, v.pitch, 1.0f);
  blend_rect(nbuf, 0, 0, kS, kS, m, 0, 0, mmx);
  for (int32_t r = 0; r < kS; ++r) {
    const uint8_t* s = nbuf.data() + size_t(r) * kS * 4;
    uint8_t* d = m_Surface.data() + size_t(r) * kSurfacePitch;
    for (int32_t c = 0; c < kS; ++c) {
      d[c * 3 + 0] = s[c * 4 + 0];
      d[c * 3 + 1] = s[c * 4 + 1];
      d[c * 3 + 2] = s[c * 4 + 2];
    }
  }
}

void CAntiFont::BuildCoverage(const char* text, uint8_t* bitmap, int32_t width) {
  // Lets a glyph be built even when Init has not made the surface.
  if (m_Surface.empty()) m_Surface.assign(size_t(kSurfacePitch) * kSurfaceSize, 0);
  unsigned char first = static_cast<unsigned char>(text[0]);
  char bytes[2] = {text[0], 0};
  size_t n = 1;
  if (is_two_byte_unit(first)) {
    // Reads a second byte, so a lead byte or '@' must have one after it.
    bytes[1] = text[1];
    n = 2;
  }
  // The drawing adds to what is there, and a missing picture draws nothing, so the previous glyph
  // would show through without this.
  std::fill(m_Surface.begin(), m_Surface.end(), uint8_t(0));
  if (first == '@') RenderSpecialGlyph(bytes[1]);
  else RenderGlyph(bytes, n);

  // Per coverage row, the four display rows summed byte by byte over the columns the bitmap
  // reaches; the red bytes of those sums are the samples. Columns past the surface read 0.
  const int32_t a = m_nAdvance;
  // Stays within the 768 sums and covers each column that col reads below the surface edge.
  const size_t reach = size_t(std::min<int64_t>(kS, 4 * int64_t(width))) * 3;
  uint16_t sums[kSurfacePitch];
  for (int32_t y = 0; y < m_nHeight; ++y) {
    std::fill(sums, sums + reach, uint16_t(0));
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t dr = 4 * y + i;
      if (dr >= kS) break;
      // Display row 0 is the last stored row, 255.
      const uint8_t* row = m_Surface.data() + size_t(kS - 1 - dr) * kSurfacePitch;
      // Four bytes add up to 1020 at most, well within 16 bits.
      for (size_t b = 0; b < reach; ++b) sums[b] = static_cast<uint16_t>(sums[b] + row[b]);
    }
    uint8_t* out = bitmap + size_t(y) * size_t(width);
    for (int32_t k = 0; k < width; ++k) {
      auto col = [&](int32_t j) -> uint32_t {
        const int64_t c = 4 * int64_t(k) + j;
        return c < kS ? sums[size_t(c) * 3 + 2] : 0;
      };
      if (k + 3 < a) {
        // Sixteen samples: all white gives 4080 >> 4 = 255, all shadow grey gives 128.
        out[k] = static_cast<uint8_t>((col(0) + col(1) + col(2) + col(3)) >> 4);
        continue;
      }
      // The last three columns average only the block columns left of the advance.
      uint32_t sum = 0, count = 0;
      for (int32_t j = 0; j < 4; ++j)
        if (k + j < a) {
          sum += col(j);
          // Each block column holds four rows. With an advance of 25, columns 22, 23 and 24
          // average 12, 8 and 4 samples, and the padding from 25 to 31 has a count of 0 and stays
          // 0.
          count += 4;
        }
      out[k] = static_cast<uint8_t>(count ? sum / count : 0);
    }
  }
}

// The width tested is the padded one, and touching the edge already counts as reaching it: a
// 32-wide bitmap is drawn at x = 1247 but not at 1248.
void CAntiFont::BlendGlyph(uint8_t* dest, int32_t x, int32_t y, const uint8_t* bitmap, int32_t width, int32_t h,
                           uint32_t colorref, bool mmx, glyph::BlendPath path) {
  // No partial glyphs at the right or bottom edge; callers keep x and y non-negative, and a
  // glyph that would start outside is left out too.
  if (x < 0 || y < 0 || int64_t(x) + width >= kScreenW || int64_t(y) + h >= kScreenH) return;
  glyph::BlendRows(path, dest + size_t(y) * kScreenPitch + size_t(x) * 4, kScreenPitch, bitmap, width, h, colorref,
                   mmx);
}

void CAntiFont::DrawString(const char* text, int32_t x, uint8_t* dest, uint32_t colorref, int32_t y, int32_t count) {
  // Kept in 64 bits so that a long string cannot overflow it.
  int64_t pen = x;
  const bool mmx = UseMmx();
  for (int32_t i = 0; i < count;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool two = is_two_byte_unit(c);
    if (two && i + 1 >= count) break;  // a unit cut by the byte count draws nothing
    int32_t code = two ? int32_t(c) << 8 | static_cast<unsigned char>(text[i + 1]) : int32_t(c);
    // The node is used up before the next Lookup, which may flush the cache.
    const GlyphCacheNode* n = Lookup(code, text + i);
    if (pen <= INT32_MAX) BlendGlyph(dest, static_cast<int32_t>(pen), y, n->bitmap.data(), n->width, n->height, colorref, mmx);
    // An advance of 25 moves 25 for a two-byte unit and 13 for a single byte. The pen moves on
    // even when the glyph was left out at an edge.
    pen += two ? m_nAdvance : (m_nAdvance >> 1) + 1;
    i += two ? 2 : 1;
  }
}

// The returned bitmap belongs to the cache and lasts only until the next flush, which any later
// miss can cause.
const uint8_t* CAntiFont::DrawGlyph(const char* two_bytes, uint8_t* dest, uint32_t colorref, int32_t x, int32_t y) {
  int32_t code = int32_t(static_cast<unsigned char>(two_bytes[0])) << 8 | static_cast<unsigned char>(two_bytes[1]);
  const GlyphCacheNode* n = Lookup(code, two_bytes);
  BlendGlyph(dest, x, y, n->bitmap.data(), n->width, n->height, colorref, UseMmx());
  return n->bitmap.data();
}

// Draws straight through the given font, with no use of the glyph cache or the coverage surface.
void ScreenTextOut(const plat::Font& font, uint8_t* pixels, int32_t x, int32_t y, const char* bytes, size_t n,
                   uint32_t colorref) {
  font.TextOut(plat::top_down_target(pixels, kScreenW, kScreenH, kScreenPitch, 4), x, y, std::string_view(bytes, n),
               colorref);
}
