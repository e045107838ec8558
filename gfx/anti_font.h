// The anti-aliased glyph renderer: characters drawn at four times the size into a 256 x 256
// surface, reduced by a 4 x 4 box filter to 8-bit coverage, cached, and blended in a colour
// into a 1280 x 720 32-bit picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx/glyph_blend.h"
#include "platform/font.h"
#include "platform/types.h"

// What the renderer asks of the font service; tests put a rasteriser of known blocks behind it.
class IGlyphRasterizer {
 public:
  virtual ~IGlyphRasterizer() = default;
  // CreateFontIndirectA of the 4x font, selected into the drawing surface.
  virtual void SelectFont(const LOGFONTA& lf) = 0;
  // tmDescent of the selected font.
  virtual int32_t Descent() = 0;
  // GetCharABCWidthsA of one character on the reference (the caller's font at normal size;
  // made from `normal` when there is none). False when the call fails.
  virtual bool ReferenceABC(const plat::Font* reference, const LOGFONTA& normal, uint32_t code, ABC& out) = 0;
  // TextOutA of the bytes on the surface, monochrome, in the COLORREF.
  virtual void TextOut(const plat::TextTarget& surface, int32_t x, int32_t y, const char* bytes, size_t n,
                       uint32_t colorref) = 0;
};

// The rasteriser over the platform's font service.
std::unique_ptr<IGlyphRasterizer> MakeFontServiceRasterizer();

struct GlyphCacheNode {
  int32_t code = 0;    // lead * 256 + trail for two-byte units, else the byte
  int32_t height = 0;  // glyph height h when it was made
  int32_t weight = 0;  // part of the key, so that two weights of one face never mix
  uint8_t italic = 0;
  int32_t width = 0;  // bytes per bitmap row (the a8 it was made with)
  std::vector<uint8_t> bitmap;
  uint32_t size = 0;  // bytes allocated: (h rounded up to 8) * width
  std::string face;   // up to 35 bytes
};

class CAntiFont {
 public:
  static constexpr int32_t kSurfaceSize = 256;
  static constexpr int32_t kSurfacePitch = 768;
  static constexpr uint32_t kCacheLimit = 0x100000;
  static constexpr uint32_t kShadowGrey = 0x808080;

  CAntiFont();
  ~CAntiFont();

  void Reset();
  // Stores the reference font and the owner window, makes the surface and the empty cache;
  // the switch is CAppBase::m_nUseMmx. Does nothing when already initialised. Returns 1.
  int Init(const plat::Font* reference, HWND owner, int32_t* mmx_switch);
  // Selects the font of all later glyphs; `reference` is the caller's font at normal size.
  void SetFont(const LOGFONTA& lf, const plat::Font* reference);
  // The coverage bitmap of the character at `text` (code as the cache keys it); builds and
  // caches it on a miss. Returns its size in bytes.
  uint32_t GetGlyph(int32_t code, const char* text, const uint8_t** out);
  // Draws `count` bytes of CP932 text into a 1280 x 720 32-bit top-down picture.
  void DrawString(const char* text, int32_t x, uint8_t* dest, uint32_t colorref, int32_t y, int32_t count);
  // One two-byte cell as the virtual screens draw it (code = first byte * 256 + second);
  // returns the bitmap drawn from (or that would have been, at an edge).
  const uint8_t* DrawGlyph(const char* two_bytes, uint8_t* dest, uint32_t colorref, int32_t x, int32_t y);
  void FreeCache();

  void RenderGlyph(const char* bytes, size_t n);
  void RenderSpecialGlyph(char which);
  void BuildCoverage(const char* text, uint8_t* bitmap, int32_t width);

  // Blends one coverage bitmap (width bytes a row, h rows) at (x, y) of a 1280 x 720 picture,
  // with the edge rule: nothing is drawn when it would reach the right or bottom edge.
  static void BlendGlyph(uint8_t* dest, int32_t x, int32_t y, const uint8_t* bitmap, int32_t width, int32_t h,
                         uint32_t colorref, bool mmx, glyph::BlendPath path = glyph::BestPath());

  // Tests replace the rasteriser; null goes back to the font service.
  void SetRasterizer(IGlyphRasterizer* r) { m_pRasterizer = r; }

  int32_t Height() const { return m_nHeight; }
  int32_t Advance() const { return m_nAdvance; }
  int32_t BitmapWidth() const { return (m_nAdvance + 7) & ~7; }
  const LOGFONTA& Font() const { return m_lfFont; }
  size_t CacheCount() const { return m_Cache.size(); }
  uint64_t CacheBytes() const { return m_nCacheBytes; }
  uint64_t BuildCount() const { return m_nBuilds; }
  const uint8_t* Surface() const { return m_Surface.data(); }

 private:
  IGlyphRasterizer& Rasterizer();
  bool UseMmx() const { return m_pnUseMmx && *m_pnUseMmx == 1; }
  // The code in the low half, the number of the font's key suffix in the high half.
  uint64_t CacheKey(int32_t code) const;
  uint32_t KeyIdOf(const std::string& suffix);
  const GlyphCacheNode* Lookup(int32_t code, const char* text);

  HWND m_hwndOwner = nullptr;
  const plat::Font* m_pReference = nullptr;
  int32_t* m_pnUseMmx = nullptr;
  std::vector<uint8_t> m_Surface;  // 256 x 256 x 3, rows bottom-up
  LOGFONTA m_lfFont;               // height already 4x and negative
  LOGFONTA m_lfRequested;          // the last request, for the equality test
  bool m_bHasFont = false;
  int32_t m_nHeight = 0;
  int32_t m_nAdvance = 0;
  std::string m_sKeySuffix;  // size, weight, italic and folded face of the cache key
  uint32_t m_nKeyId = 0;     // its number in m_KeyIds
  std::unordered_map<std::string, uint32_t> m_KeyIds;  // every suffix met, numbered from 0
  std::vector<std::unique_ptr<GlyphCacheNode>> m_Cache;  // in the order they were made
  std::unordered_map<uint64_t, GlyphCacheNode*> m_Index;
  uint64_t m_nLastKey = 0;
  const GlyphCacheNode* m_pLastHit = nullptr;  // the last node found or made; none after a flush
  uint64_t m_nCacheBytes = 0;
  uint64_t m_nBuilds = 0;
  bool m_bInit = false;
  IGlyphRasterizer* m_pRasterizer = nullptr;
  std::unique_ptr<IGlyphRasterizer> m_pOwnRasterizer;
};

extern CAntiFont g_AntiFont;

// The GDI text path (anti-aliased text switched off): TextOutA of CP932 bytes onto a
// 1280 x 720 32-bit top-down picture with the screen's font.
void ScreenTextOut(const plat::Font& font, uint8_t* pixels, int32_t x, int32_t y, const char* bytes, size_t n,
                   uint32_t colorref);
