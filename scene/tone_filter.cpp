/*
 * Recolours sprite pixels in place and tints or fills screen rectangles. A request by sprite goes
 * through ApplyToneFilter, which picks the pixel layout by the sprite's kind; the blocks found
 * there are wrapped in a 32-bit view, and ApplyTone runs one colour formula over it through
 * each_pixel. The result replaces the decoded pixels, so a second run tones the toned picture
 * again. TintRect and FillOrBlendRect work apart from this on raw arrays of screen size, clip the
 * rectangle first and share the byte clamp.
 */
#include "scene/tone_filter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "gfx/buffer.h"
#include "gfx/virtual_screen.h"
#include "scene/sprite.h"

int32_t g_nToneType = 0;

namespace {

// The grey weights as the game's look has them: the blue byte weighs 151, green 77, red 28.
constexpr int kGrayB = 151, kGrayG = 77, kGrayR = 28;

// Hands f the first three bytes of each pixel as references, in the order blue, green, red; the
// fourth byte is never passed, so no tone can change it.
template <class F>
void each_pixel(CBuffer* view, int32_t rows, int32_t width, F f) {
  if (!view || !view->m_pcPix || view->m_wBytesPerPixel != 4 || rows <= 0 || width <= 0) return;
  rows = std::min(rows, view->Height());
  width = std::min(width, view->Width());
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* p = view->m_pcPix + int64_t(y) * view->m_nPitch;
    for (int32_t x = 0; x < width; ++x, p += 4) f(p[0], p[1], p[2]);
  }
}

// The weights add up to 256, so the shift by 8 keeps the result within 0..255: white gives 255,
// pure blue 150.
int gray(int b, int g, int r) { return (b * kGrayB + g * kGrayG + r * kGrayR) >> 8; }

uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void ToneGray(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) { b = g = r = uint8_t(gray(b, g, r)); });
}

void ToneSepia(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) {
    // A grey of 128 gives blue 128 - 28 = 100, green 128 - 4 = 124 and red 128 + 23 = 151. Red
    // gains 3/16 of its distance to 255, so it can't wrap.
    const int y = gray(b, g, r);
    b = uint8_t(y - (y * 56 >> 8));
    g = uint8_t(y - (y >> 5));
    r = uint8_t(y + ((765 - 3 * y) >> 4));
  });
}

void ToneWarm(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t&) {
    b = uint8_t(b - (b * 51 >> 8));
    g = uint8_t(g - (g * 51 >> 8));
  });
}

void ToneBlue(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) {
    // As b >> 3 lies in 0..31, the xor with 31 is 31 minus it: 0 rises by 31, 200 by 6, 255 by 0,
    // so the byte can't overflow.
    b = uint8_t(b + ((b >> 3) ^ 31));
    g = uint8_t(g - g / 4);
    r = uint8_t(r - r / 4);
  });
}

void ToneNegative(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) {
    b = uint8_t(255 - b);
    g = uint8_t(255 - g);
    r = uint8_t(255 - r);
  });
}

void TonePink(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t&, uint8_t& g, uint8_t& r) {
    g = uint8_t(g - (g * 80 >> 8));
    // Adds 3/8 of the distance to 255: 100 becomes 158, and 255 stays.
    r = uint8_t(r + ((765 - 3 * r) >> 3));
  });
}

void ToneGreen(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) {
    b = uint8_t(b - (b * 96 >> 8));
    g = uint8_t(g + ((g >> 3) ^ 31));
    r = uint8_t(r - (r * 96 >> 8));
  });
}

void ToneRed(CBuffer* v, int32_t rows, int32_t width) {
  each_pixel(v, rows, width, [](uint8_t& b, uint8_t& g, uint8_t& r) {
    b = uint8_t(b - (b * 3 >> 2));
    g = uint8_t(g - (g * 3 >> 2));
    r = uint8_t(r + ((r >> 3) ^ 31));
  });
}

void ApplyTone(CBuffer* v, int32_t rows, int32_t width, int32_t type) {
  // Type 0 also lands in the grey default, so a caller that wants no tone must not come here.
  switch (type) {
    case 2: ToneSepia(v, rows, width); break;
    case 3: ToneWarm(v, rows, width); break;
    case 4: ToneBlue(v, rows, width); break;
    case 5: ToneNegative(v, rows, width); break;
    case 6: TonePink(v, rows, width); break;
    case 7: ToneGreen(v, rows, width); break;
    case 8: ToneRed(v, rows, width); break;
    default: ToneGray(v, rows, width); break;
  }
}

namespace {
void tone_block(uint8_t* pixels, size_t bytes, int32_t w, int64_t h, int32_t type) {
  // A block whose stated size needs more bytes than it has is left alone as a whole, not toned in
  // part.
  if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) * 4 > bytes || h > INT32_MAX) return;
  CBuffer v;
  CBuffer::InitView(&v, w, 32, int32_t(h), pixels);
  ApplyTone(&v, int32_t(h), w, type);
}

int32_t sequence_max(const CSprite* spr, int32_t g) {
  int32_t m = 0;
  const int32_t n = GetSequenceLength(spr, g);
  for (int32_t i = 0; i < n; ++i) m = std::max(m, GetSequenceItem(spr, g, i));
  return m;
}

void tone_frame(CellFrame& f, int32_t w, int32_t h, int32_t type) {
  // Each block is toned at the size of the group that reaches it, never past the block.
  tone_block(f.pix.data(), f.pix.size(), std::min(w, f.w), std::min(h, f.h), type);
}
}  // namespace

// The frames lie one below another, so they are toned as a single picture: 4 frames of 100 rows
// make 400 rows.
void ApplyToneToFrames(CSprite* spr, int32_t type) {
  tone_block(spr->m_Pixels.data(), spr->m_Pixels.size(), spr->m_sWidth,
             int64_t(spr->m_wFrames) * spr->m_sHeight, type);
}

// Tones no frame twice, and each at the size of the first group that reaches it; prev is the
// highest number done. With 6 frames and group maxima 2, 4, 3, group 0 takes frames 0 to 2, group
// 1 takes 3 and 4, group 2 none of them. Numbered frames above every maximum stay as they are.
void ApplyToneToAnimFrames(CSprite* spr, int32_t type) {
  const int32_t F = spr->m_wFrames;
  const size_t G = spr->m_GroupRecs.size();
  if (G == 0 || spr->m_FrameTable.size() < size_t(F)) return;
  const CGroupRec& g0 = spr->m_GroupRecs[0];
  int32_t prev = std::min(sequence_max(spr, 0), F - 1);
  for (int32_t k = 0; k <= prev; ++k) tone_frame(spr->m_FrameTable[size_t(k)], g0.m_nW, g0.m_nH, type);
  for (size_t g = 1; g < G; ++g) {
    const CGroupRec& r = spr->m_GroupRecs[g];
    const int32_t m = std::min(sequence_max(spr, int32_t(g)), F - 1);
    // Each group after the first may have one more entry behind the F numbered frames: with F = 6,
    // group 1 uses entry 6 and group 2 entry 7.
    const size_t rest = size_t(F) + g - 1;
    if (rest < spr->m_FrameTable.size()) tone_frame(spr->m_FrameTable[rest], r.m_nW, r.m_nH, type);
    for (int32_t k = prev + 1; k <= m; ++k) tone_frame(spr->m_FrameTable[size_t(k)], r.m_nW, r.m_nH, type);
    // prev must not fall when a group has a lower maximum, or the next group would tone frames a
    // second time.
    prev = std::max(prev, m);
  }
}

void ApplyToneFilter(CSprite* spr, int32_t type) {
  if (!spr || spr->m_szName.empty() || spr->m_cSystem != 0) return;
  switch (spr->m_cKind) {
    case 1:
    case 3: ApplyToneToFrames(spr, type); break;
    case 2: ApplyToneToAnimFrames(spr, type); break;
    case 24:
    case 32: tone_block(spr->m_Pixels.data(), spr->m_Pixels.size(), spr->m_sWidth, spr->m_sHeight, type); break;
    default: break;
  }
}

void ApplyToneAll(int32_t type) {
  for (auto& s : g_ppSprite) ApplyToneFilter(s.get(), type);
}

namespace {
// The inclusive rectangle cut to the screen; false when nothing is left.
bool clip_screen(const RECT& rc, int32_t& l, int32_t& t, int32_t& r, int32_t& b) {
  l = std::max<int32_t>(rc.left, 0);
  t = std::max<int32_t>(rc.top, 0);
  r = std::min<int32_t>(rc.right, kVsWidth - 1);
  b = std::min<int32_t>(rc.bottom, kVsHeight - 1);
  return l <= r && t <= b;
}
}  // namespace

void TintRect(const RECT& rect, uint8_t* dst, const uint8_t* src, int32_t dR, int32_t dG, int32_t dB) {
  int32_t l, t, r, b;
  if (!dst || !src || !clip_screen(rect, l, t, r, b)) return;
  // Any change beyond 255 saturates every byte anyway; clamped, it also cannot overflow the sum.
  const int32_t delta[3] = {std::clamp(dB, -255, 255), std::clamp(dG, -255, 255), std::clamp(dR, -255, 255)};
#if defined(__SSE2__)
  // A saturating add of the positive parts and a saturating subtract of the negative parts give
  // the clamped sums byte for byte; the destination keeps its own fourth byte.
  uint8_t up[16] = {}, down[16] = {};
  // The bytes run blue, green, red, fourth: dB = -30 and dR = 40 put 30 in down[0] and 40 in
  // up[2]. The fourth lane stays 0.
  for (int i = 0; i < 16; ++i) {
    const int c = i % 4;
    if (c == 3) continue;
    up[i] = uint8_t(std::max(delta[c], 0));
    down[i] = uint8_t(std::max(-delta[c], 0));
  }
  const __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up));
  const __m128i sub = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down));
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u));
#endif
  for (int32_t y = t; y <= b; ++y) {
    const size_t row = size_t(y) * kVsWidth * 4;
    int32_t x = l;
#if defined(__SSE2__)
    for (; x + 4 <= r + 1; x += 4) {
      const size_t at = row + size_t(x) * 4;
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + at));
      const __m128i v = _mm_subs_epu8(_mm_adds_epu8(sv, add), sub);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at),
                       _mm_or_si128(_mm_and_si128(dv, keep), _mm_andnot_si128(keep, v)));
    }
#endif
    for (; x <= r; ++x) {
      const uint8_t* s = src + row + size_t(x) * 4;
      uint8_t* d = dst + row + size_t(x) * 4;
      d[0] = clamp_byte(s[0] + delta[0]);
      d[1] = clamp_byte(s[1] + delta[1]);
      d[2] = clamp_byte(s[2] + delta[2]);
    }
  }
}

void FillOrBlendRect(const RECT& rect, int32_t r, int32_t percent, uint8_t* dst, const uint8_t* src,
                     int32_t g, int32_t b) {
  if (!dst || !src) return;
  // The rows count from the bottom of the screen; only those on it are touched.
  const int32_t l = std::max<int32_t>(rect.left, 0), rt = std::min<int32_t>(rect.right, kVsWidth - 1);
  const int32_t top = std::max<int32_t>(rect.top, 0), bot = std::min<int32_t>(rect.bottom, kVsHeight - 1);
  if (l > rt || top > bot) return;
  const int32_t c[3] = {b & 255, g & 255, r & 255};
  int32_t add[3];
  // With 50 percent a channel of 200 adds 100; with -50 it adds -50 * 55 / 100 = -27, a darkening
  // that is weakest for bright channels.
  for (int i = 0; i < 3; ++i) add[i] = percent > 0 ? percent * c[i] / 100 : percent * (255 - c[i]) / 100;
  for (int32_t y = top; y <= bot; ++y) {
    const size_t row = size_t(kVsHeight - 1 - y) * kVsWidth * 4;
    for (int32_t x = l; x <= rt; ++x) {
      uint8_t* d = dst + row + size_t(x) * 4;
      const uint8_t* s = src + row + size_t(x) * 4;
      // A plain fill doesn't read the source pixels and clears the fourth byte; the adding branch
      // leaves the fourth byte of dst as it was.
      if (percent == 0) {
        d[0] = uint8_t(c[0]);
        d[1] = uint8_t(c[1]);
        d[2] = uint8_t(c[2]);
        d[3] = 0;
      } else {
        for (int i = 0; i < 3; ++i) d[i] = clamp_byte(s[i] + add[i]);
      }
    }
  }
}
