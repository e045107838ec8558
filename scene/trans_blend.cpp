// The blending transitions: the cross-fade, the rule wipe, the half-blended splits and the
// pattern dissolve.
#include <cstring>

#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"
#include "scene/trans_tables.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using pix::AlphaOut;
using pix::Formula;
using pix::Weight;

namespace trans {

namespace {
// Tests only the far edges, in 64 bits so the sums can't overflow; x and y must already be 0 or
// more, which the clipping in CopyThenFade ensures.
bool covers(const CBuffer* b, int32_t x, int32_t y, int32_t w, int32_t h) {
  return usable32(b) && int64_t(x) + w <= b->Width() && int64_t(y) + h <= b->Height();
}
}  // namespace

// Puts base into the target's rectangle and blends the over picture on it with weight p. When both
// sources cover the clipped rectangle this is done in one pass per row; otherwise a copy is
// followed by a fade, and a null base or over skips its own step.
void CopyThenFade(CBuffer* target, const CBuffer* base, const CBuffer* over, int32_t x, int32_t y,
                  int32_t w, int32_t h, int32_t p) {
  if (!usable32(target) || w <= 0 || h <= 0) return;
  // Clip to the target first; the copy and the fade start at the same place in every buffer.
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  w = min32(w, target->Width() - x);
  h = min32(h, target->Height() - y);
  if (w <= 0 || h <= 0) return;
  // An over picture that shares the target's pixels must take the two steps: there the copy has
  // replaced those pixels before the fade reads them, while one pass would blend the earlier ones.
  const bool fused = covers(base, x, y, w, h) && covers(over, x, y, w, h) &&
                     over->m_pcPix != target->m_pcPix;
  if (!fused) {
    if (base) CopyRect32(base, target, x, y, w, h, x, y);
    if (over) FadeRect32(target, x, y, w, h, over, x, y, p);
    return;
  }
  p = p < 0 ? 0 : p > 255 ? 255 : p;
  const bool pair = UseMmxPath(target, w);
  for (int32_t r = 0; r < h; ++r) {
    uint8_t* d = target->At(x, y + r);
    const uint8_t* b = base->At(x, y + r);
    const uint8_t* s = over->At(x, y + r);
    if (pair)
      pix::blend_row<Formula::Pair, Weight::Constant, AlphaOut::KeepBase>(d, b, s, w, p);
    else
      pix::blend_row<Formula::Plain, Weight::Constant, AlphaOut::KeepBase>(d, b, s, w, p);
  }
}

}  // namespace trans

using trans::clamp_progress;
using trans::min32;
using trans::usable32;

void TransBlendOver(const CBuffer* old_pic, CBuffer* target, const CBuffer* new_pic, float x) {
  if (!usable32(target)) return;
  const int32_t p = static_cast<int32_t>(clamp_progress(x) * 256.0f);
  trans::CopyThenFade(target, old_pic, new_pic, 0, 0, target->Width(), target->Height(), p);
}

namespace {
// Rule wipe rows: out = new + ((old - new) * k >> 7) with k looked up by the mask byte.
void rule_row_plain(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m,
                    int32_t count, const int32_t* k_of) {
  // k is the old picture's share in 128ths: 0 gives new, 128 gives old. Old 100, new 200 and k =
  // 64 give 200 + (-6400 >> 7) = 150. The target's fourth byte is not written.
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = k_of[m[i]];
    for (int c = 0; c < 3; ++c) d[4 * i + c] = static_cast<uint8_t>(n[4 * i + c] + (((o[4 * i + c] - n[4 * i + c]) * k) >> 7));
  }
}

// The two-pixel path's weight is clamp(m + 256 - f, 0, 255) >> 1 for every f: below 256 the sum
// is never negative, from 256 on it never exceeds 255.
#if defined(__SSE2__)
// The same weights eight pixels to a pair of AVX2 registers; returns the pixels done.
__attribute__((target("avx2"))) int32_t rule_row_pair_avx2(uint8_t* d, const uint8_t* n, const uint8_t* o,
                                                           const uint8_t* m, int32_t count, int32_t f) {
  const __m128i z = _mm_setzero_si128();
  const __m256i z2 = _mm256_setzero_si256();
  const __m128i bias = _mm_set1_epi16(int16_t(256 - f));
  const __m128i top = _mm_set1_epi16(255);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    int64_t eight;
    std::memcpy(&eight, m + i, 8);
    const __m128i mv = _mm_unpacklo_epi8(_mm_cvtsi64_si128(eight), z);
    // Words leave room for the sum to pass below 0 or above 255 before the clamp. The halved
    // weight is at most 127, and 255 * 127 = 32385 still fits a signed word, so the low-half
    // multiply below loses nothing.
    const __m128i k = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(_mm_add_epi16(mv, bias), z), top), 1);
    const __m128i k03 = _mm_unpacklo_epi16(k, k), k47 = _mm_unpackhi_epi16(k, k);
    // In-lane unpacking puts pixels 0, 1, 4, 5 in the low words and 2, 3, 6, 7 in the high.
    const __m256i wlo = _mm256_set_m128i(_mm_unpacklo_epi32(k47, k47), _mm_unpacklo_epi32(k03, k03));
    const __m256i whi = _mm256_set_m128i(_mm_unpackhi_epi32(k47, k47), _mm_unpackhi_epi32(k03, k03));
    const __m256i nv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + 4 * i));
    const __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + 4 * i));
    const __m256i nl = _mm256_unpacklo_epi8(nv, z2), nh = _mm256_unpackhi_epi8(nv, z2);
    const __m256i lo = _mm256_add_epi16(nl, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(ov, z2), nl), wlo), 7));
    const __m256i hi = _mm256_add_epi16(nh, _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(ov, z2), nh), whi), 7));
    // The pack also works inside each lane, so it undoes the split made by the unpacking and the
    // pixels come back in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), _mm256_packus_epi16(lo, hi));
  }
  return i;
}
#endif

void rule_row_pair(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m,
                   int32_t count, const int32_t* k_of, int32_t f) {
  int32_t i = 0;
#if defined(__SSE2__)
  // The AVX2 loop, where the processor has it, stops with fewer than eight pixels left, so the
  // SSE2 loop then has nothing to do; otherwise i stays 0 and the SSE2 loop does the work.
  if (pix::has_avx2()) i = rule_row_pair_avx2(d, n, o, m, count, f);
  const __m128i z = _mm_setzero_si128();
  const __m128i bias = _mm_set1_epi16(int16_t(256 - f));
  const __m128i top = _mm_set1_epi16(255);
  for (; i + 8 <= count; i += 8) {
    __m128i mv;
    {
      int64_t eight;
      std::memcpy(&eight, m + i, 8);
      mv = _mm_unpacklo_epi8(_mm_cvtsi64_si128(eight), z);
    }
    const __m128i k = _mm_srli_epi16(_mm_min_epi16(_mm_max_epi16(_mm_add_epi16(mv, bias), z), top), 1);
    const __m128i k03 = _mm_unpacklo_epi16(k, k), k47 = _mm_unpackhi_epi16(k, k);
    const __m128i kw[4] = {_mm_unpacklo_epi32(k03, k03), _mm_unpackhi_epi32(k03, k03),
                           _mm_unpacklo_epi32(k47, k47), _mm_unpackhi_epi32(k47, k47)};
    for (int half = 0; half < 2; ++half) {
      const int32_t at = 4 * (i + 4 * half);
      const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + at));
      const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + at));
      const __m128i nl = _mm_unpacklo_epi8(nv, z), nh = _mm_unpackhi_epi8(nv, z);
      const __m128i lo = _mm_add_epi16(nl, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(ov, z), nl), kw[2 * half]), 7));
      const __m128i hi = _mm_add_epi16(nh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(ov, z), nh), kw[2 * half + 1]), 7));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), _mm_packus_epi16(lo, hi));
    }
  }
#else
  (void)f;
#endif
  // Handles what the vector loops left, or the whole row in a build without SSE2. Unlike the plain
  // row it blends the fourth byte too, as the vector code does.
  for (; i < count; ++i) {
    const int32_t k = k_of[m[i]];
    for (int c = 0; c < 4; ++c) d[4 * i + c] = static_cast<uint8_t>(n[4 * i + c] + (((o[4 * i + c] - n[4 * i + c]) * k) >> 7));
  }
}
}  // namespace

// Each mask byte sets when its pixel changes over, low values first. At x = 0.5, f is 256: mask 0
// already shows the new picture, mask 100 has weight 50 of 128 for the old one, and mask 255 is
// still almost all old.
void TransRuleWipe(const CBuffer* new_pic, const CBuffer* old_pic, CBuffer* target,
                   const CBuffer* mask, float x) {
  if (!usable32(target)) return;
  // Without a mask plane the wipe is a plain cross-fade, so that it still ends on the new picture.
  if (!mask || !mask->m_pcPix || mask->m_wBytesPerPixel != 1 || mask->Width() <= 0) {
    TransBlendOver(old_pic, target, new_pic, x);
    return;
  }
  if (!usable32(new_pic) || !usable32(old_pic)) return;
  const int32_t f = static_cast<int32_t>(clamp_progress(x) * 512.0f);
  const int32_t w = min32(min32(target->Width(), mask->Width()), min32(new_pic->Width(), old_pic->Width()));
  const int32_t h = min32(min32(target->Height(), mask->Height()), min32(new_pic->Height(), old_pic->Height()));
  // The weight of each mask value for this frame, for both paths.
  int32_t k_plain[256], k_pair[256];
  for (int32_t m = 0; m < 256; ++m) {
    int32_t k = (m + 256 - f) >> 1;
    k_plain[m] = k < 0 ? 0 : k > 128 ? 128 : k;
    // These must equal the weights the vector rows compute from f, as the scalar tail of the same
    // path reads them; they end at 127, the plain ones at 128.
    if (f >= 256) {
      k = m - (f - 256);
      k_pair[m] = (k < 0 ? 0 : k) >> 1;
    } else {
      k = m + 256 - f;
      k_pair[m] = (k > 255 ? 255 : k) >> 1;
    }
  }
  // The two-pixel path runs over the width rounded down to eight pixels; the rest is plain.
  const bool mmx = target->m_pnMmx && *target->m_pnMmx != 0;
  const int32_t wide = mmx ? (w & ~7) : 0;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* d = target->At(0, y);
    const uint8_t* n = new_pic->At(0, y);
    const uint8_t* o = old_pic->At(0, y);
    const uint8_t* m = mask->m_pcPix + int64_t(y) * mask->m_nPitch;
    if (wide) rule_row_pair(d, n, o, m, wide, k_pair, f);
    if (wide < w) rule_row_plain(d + 4 * wide, n + 4 * wide, o + 4 * wide, m + wide, w - wide, k_plain);
  }
}

namespace {
// Splits along one axis: bands of `along` rows (or columns) at both ends of a line of `size`.
void split(const CBuffer* first, CBuffer* target, const CBuffer* second, int32_t band, int32_t size,
           bool columns) {
  // Runs from second at band 0 to first at the full size. For 720 rows, a band of 180 half-blends
  // rows 0 to 179 and 540 to 719 and leaves second between them; past the middle the roles swap
  // and the bands shrink, so 540 gives the same rows with first between them.
  const int32_t half = size / 2;
  const CBuffer* base = first;
  const CBuffer* over = second;
  if (band <= half) {
    base = second;
    over = first;
  } else {
    band = 2 * half - band;
    // An odd size needs this: with 721, half is 360 and a full band gives 720 - 721 = -1.
    if (band < 0) band = 0;
  }
  const int32_t W = target->Width(), H = target->Height();
  if (columns) {
    trans::CopyThenFade(target, base, over, 0, 0, band, H, 128);
    if (size - 2 * band > 0) CopyRect32(base, target, band, 0, size - 2 * band, H, band, 0);
    trans::CopyThenFade(target, base, over, size - band, 0, band, H, 128);
  } else {
    trans::CopyThenFade(target, base, over, 0, 0, W, band, 128);
    if (size - 2 * band > 0) CopyRect32(base, target, 0, band, W, size - 2 * band, 0, band);
    trans::CopyThenFade(target, base, over, 0, size - band, W, band, 128);
  }
}
}  // namespace

void TransSplitV(const CBuffer* first, CBuffer* target, const CBuffer* second, float x) {
  if (!usable32(target) || !usable32(first) || !usable32(second)) return;
  const int32_t H = target->Height();
  split(first, target, second, static_cast<int32_t>(float(H) * clamp_progress(x)), H, false);
}

void TransSplitH(const CBuffer* first, CBuffer* target, const CBuffer* second, float x) {
  if (!usable32(target) || !usable32(first) || !usable32(second)) return;
  const int32_t W = target->Width();
  int32_t w = static_cast<int32_t>(float(W) * clamp_progress(x));
  // An odd band is widened to the next even width, 321 to 322. At an odd full width the result is
  // one past W, which split turns into a band of 0.
  w += w & 1;
  split(first, target, second, w, W, true);
}

void TransPatternDissolve(CBuffer* target, const CBuffer* first, const CBuffer* second, float x) {
  if (!usable32(target) || !usable32(first) || !usable32(second)) return;
  // The steps run from 0 to 15; full progress gives 16 and is held at the last.
  int32_t s = static_cast<int32_t>(16.0f * clamp_progress(x));
  if (s > 15) s = 15;
  const int32_t w = min32(target->Width(), min32(first->Width(), second->Width()));
  const int32_t h = min32(target->Height(), min32(first->Height(), second->Height()));
  for (int32_t y = 0; y < h; ++y) {
    // Each mask bit governs a cell of 4 x 4 pixels and the pattern repeats every 16 pixels both
    // ways: row 22 uses mask row 1, and pixel 9 in it bit 2. A set bit takes second, a clear one
    // first.
    const uint8_t bits = DissolveMaskRow(s, (y >> 2) & 3);
    uint8_t* d = target->At(0, y);
    const uint8_t* a = first->At(0, y);
    const uint8_t* b = second->At(0, y);
    int32_t cx = 0;
#if defined(__SSE2__)
    // A whole cell row is four pixels: one 16-byte merge keeping the target's alpha bytes.
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    // Starting at 0 in steps of four keeps each load inside one cell, so a single source serves
    // all four pixels.
    for (; cx + 4 <= w; cx += 4) {
      const uint8_t* src = (bits >> ((cx >> 2) & 3)) & 1 ? b : a;
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * cx));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * cx));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * cx), _mm_or_si128(_mm_and_si128(sv, rgb), _mm_andnot_si128(rgb, dv)));
    }
#endif
    for (; cx < w; ++cx) {
      const uint8_t* src = (bits >> ((cx >> 2) & 3)) & 1 ? b : a;
      uint32_t sv, dv;
      std::memcpy(&sv, src + 4 * cx, 4);
      std::memcpy(&dv, d + 4 * cx, 4);
      dv = (sv & 0x00FFFFFFu) | (dv & 0xFF000000u);
      std::memcpy(d + 4 * cx, &dv, 4);
    }
  }
}
