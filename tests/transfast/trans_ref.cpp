// The straightforward forms of the transition pictures that the fast ones must match byte for
// byte: plain loops over the same integer sums, the same tables and the same random sequence.
#include "tests/transfast/trans_ref.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/blit.h"
#include "gfx/pixel_kernels.h"
#include "gfx/scale.h"
#include "scene/random.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace ref {

using trans::clamp_progress;
using trans::min32;
using trans::usable32;

namespace {
uint32_t pack_bgr(uint32_t b, uint32_t g, uint32_t r) { return b | (g << 8) | (r << 16); }

void store_keep_alpha(uint8_t* d, uint32_t bgr) {
  uint32_t v;
  std::memcpy(&v, d, 4);
  v = bgr | (v & 0xFF000000u);
  std::memcpy(d, &v, 4);
}
}  // namespace

void Mosaic(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t n = static_cast<int32_t>(clamp_progress(x) * 32.0f + 8.0f);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const int32_t blocks = (w + n - 1) / n;
  std::vector<uint32_t> sums(size_t(blocks) * 3);
  std::vector<uint32_t> colour(static_cast<size_t>(blocks));
  for (int32_t by = 0; by < h; by += n) {
    const int32_t bh = min32(n, h - by);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int32_t y = by; y < by + bh; ++y) {
      const uint8_t* s = source->At(0, y);
      for (int32_t b = 0; b < blocks; ++b) {
        uint32_t sb = 0, sg = 0, sr = 0;
        const int32_t end = min32(w, (b + 1) * n);
        for (int32_t i = b * n; i < end; ++i) {
          sb += s[4 * i];
          sg += s[4 * i + 1];
          sr += s[4 * i + 2];
        }
        sums[size_t(b) * 3] += sb;
        sums[size_t(b) * 3 + 1] += sg;
        sums[size_t(b) * 3 + 2] += sr;
      }
    }
    for (int32_t b = 0; b < blocks; ++b) {
      // Edge blocks are cut by the picture and averaged over what is left of them.
      const uint32_t count = uint32_t(min32(n, w - b * n)) * uint32_t(bh);
      colour[size_t(b)] = pack_bgr(sums[size_t(b) * 3] / count, sums[size_t(b) * 3 + 1] / count,
                                   sums[size_t(b) * 3 + 2] / count);
    }
    for (int32_t y = by; y < by + bh; ++y) {
      uint8_t* d = target->At(0, y);
      for (int32_t b = 0; b < blocks; ++b) {
        const int32_t end = min32(w, (b + 1) * n);
        for (int32_t i = b * n; i < end; ++i) store_keep_alpha(d + 4 * i, colour[size_t(b)]);
      }
    }
  }
}

namespace {
// The blur divides window sums (below 2^18) by window sizes (up to 641) in single precision:
// sum * (1/d) + 0.5/d truncates to exactly sum / d, because a quotient that is not whole lies at
// least 1/d below the next integer and the rounding error stays far under 0.5/d.
struct Reciprocal {
  float scale, bias;
};
Reciprocal reciprocal(int32_t d) { return {1.0f / float(d), 0.5f / float(d)}; }

// Per-column reciprocal of the window size, and the window limits of a row of `width`.
struct BlurColumns {
  std::vector<Reciprocal> rc;
  std::vector<int32_t> lo, hi;  // window [lo, hi) in prefix-sum indices
};

BlurColumns blur_columns(int32_t a, int32_t width, int32_t out) {
  BlurColumns c;
  c.rc.resize(size_t(out));
  c.lo.resize(size_t(out));
  c.hi.resize(size_t(out));
  for (int32_t i = 0; i < out; ++i) {
    const int32_t lo = i - a < 0 ? 0 : i - a;
    const int32_t hi = i + a >= width ? width - 1 : i + a;
    c.lo[size_t(i)] = lo;
    c.hi[size_t(i)] = hi + 1;
    c.rc[size_t(i)] = reciprocal(hi - lo + 1);
  }
  return c;
}

void blur_row(uint8_t* d, const uint8_t* s, int32_t width, int32_t out, const BlurColumns& cols, std::vector<int32_t>& prefix) {
  // prefix[4 * i + c]: sum of channel c over source columns 0 .. i - 1.
  int32_t* P = prefix.data();
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  __m128i run = z;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(P), run);
  for (; i < width; ++i) {
    int32_t px;
    std::memcpy(&px, s + 4 * i, 4);
    run = _mm_add_epi32(run, _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(px), z), z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(P + 4 * (i + 1)), run);
  }
  const __m128i colour = _mm_set_epi32(0, -1, -1, -1);
  int32_t j = 0;
  for (; j + 1 < out; j += 2) {
    __m128i q[2];
    for (int t = 0; t < 2; ++t) {
      const size_t c = size_t(j + t);
      const __m128i sum = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * cols.hi[c])),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(P + 4 * cols.lo[c])));
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(cols.rc[c].scale)),
                                  _mm_set1_ps(cols.rc[c].bias));
      q[t] = _mm_and_si128(_mm_cvttps_epi32(v), colour);
    }
    const __m128i packed = _mm_packs_epi32(q[0], q[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * j), _mm_packus_epi16(packed, packed));
  }
  i = j;
#else
  for (int c = 0; c < 4; ++c) P[c] = 0;
  for (int32_t k = 0; k < width; ++k)
    for (int c = 0; c < 4; ++c) P[4 * (k + 1) + c] = P[4 * k + c] + s[4 * k + c];
#endif
  for (; i < out; ++i) {
    const size_t c = size_t(i);
    for (int ch = 0; ch < 3; ++ch) {
      const int32_t sum = P[4 * cols.hi[c] + ch] - P[4 * cols.lo[c] + ch];
      d[4 * i + ch] = static_cast<uint8_t>(float(sum) * cols.rc[c].scale + cols.rc[c].bias);
    }
    d[4 * i + 3] = 0;
  }
}
}  // namespace

void BlurSmear(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = static_cast<int32_t>(clamp_progress(x) * 320.0f);
  if (a <= 1) {
    CopyRect32(source, target, 0, 0, target->Width(), target->Height(), 0, 0);
    return;
  }
  // The window runs over the source row; the target gets the columns both have.
  const int32_t width = source->Width();
  const int32_t out = min32(target->Width(), width);
  const int32_t h = min32(target->Height(), source->Height());
  const BlurColumns cols = blur_columns(a, width, out);
  std::vector<int32_t> prefix(size_t(width + 1) * 4);
  for (int32_t y = 0; y < h; ++y) blur_row(target->At(0, y), source->At(0, y), width, out, cols, prefix);
}

namespace {
// The average B, G, R of `count` pixels `step` bytes apart, alpha 0.
uint32_t average(const uint8_t* s, int32_t count, int64_t step) {
  uint32_t b = 0, g = 0, r = 0;
  for (int32_t i = 0; i < count; ++i, s += step) {
    b += s[0];
    g += s[1];
    r += s[2];
  }
  const uint32_t n = uint32_t(count);
  return pack_bgr(b / n, g / n, r / n);
}

void fill(uint8_t* d, int32_t count, int64_t step, uint32_t v) {
  for (int32_t i = 0; i < count; ++i, d += step) std::memcpy(d, &v, 4);
}

int32_t smear_run_limit(float x) { return static_cast<int32_t>(clamp_progress(x) * 256.0f + 16.0f); }
}  // namespace

void RandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->At(0, y);
    uint8_t* d = target->At(0, y);
    for (int32_t pos = 0; pos < w;) {
      const int32_t len = min32(EngineRand() % a + 1, w - pos);
      fill(d + 4 * pos, len, 4, average(s + 4 * pos, len, 4));
      pos += len;
    }
  }
}

void RandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  for (int32_t col = 0; col < w; ++col) {
    const uint8_t* s = source->At(col, 0);
    uint8_t* d = target->At(col, 0);
    for (int32_t pos = 0; pos < h;) {
      const int32_t len = min32(EngineRand() % a + 1, h - pos);
      fill(d + int64_t(pos) * target->m_nPitch, len, target->m_nPitch,
           average(s + int64_t(pos) * source->m_nPitch, len, source->m_nPitch));
      pos += len;
    }
  }
}

namespace {
bool is32(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

// Output positions [lo, hi) of n that land inside a target of `size` at `pos`.
void visible_range(int64_t pos, int64_t n, int64_t size, int64_t& lo, int64_t& hi) {
  lo = std::max<int64_t>(0, -pos);
  hi = std::min<int64_t>(n, size - pos);
}
}  // namespace

void StretchBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                    int alpha_flag) {
  if (!is32(dst) || !is32(src) || sw <= 0 || sh <= 0) return;
  // The output size is cut at the right and bottom before the tables are made.
  int64_t nw = std::min<int64_t>(std::max(dw, 0), int64_t(dst->Width()) - dx);
  int64_t nh = std::min<int64_t>(std::max(dh, 0), int64_t(dst->Height()) - dy);
  if (nw <= 0 || nh <= 0) return;
  int64_t x0, x1, y0, y1;
  visible_range(dx, nw, dst->Width(), x0, x1);
  visible_range(dy, nh, dst->Height(), y0, y1);
  if (x1 <= x0 || y1 <= y0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, nw, x0, x1 - x0);
  std::vector<int32_t> rows = BuildIndexTable(sh, nh, y0, y1 - y0);
  // Samples outside the source leave the target as it is; the table rises, so the columns that
  // sample inside form one run.
  int64_t j0 = 0, j1 = int64_t(cols.size());
  while (j0 < j1 && int64_t(sx) + cols[size_t(j0)] < 0) ++j0;
  while (j1 > j0 && int64_t(sx) + cols[size_t(j1 - 1)] >= src->Width()) --j1;
  if (j1 <= j0) return;
  const int64_t n = j1 - j0;
  // Each source row is sampled once into a line and the line laid on every target row it
  // covers.
  std::vector<uint32_t> line(static_cast<size_t>(n));
  int64_t sampled = -1;
  for (int64_t i = y0; i < y1; ++i) {
    const int64_t ys = int64_t(sy) + rows[size_t(i - y0)];
    if (ys < 0 || ys >= src->Height()) continue;
    if (ys != sampled) {
      const uint8_t* srow = src->m_pcPix + ys * src->m_nPitch + int64_t(sx) * 4;
      for (int64_t j = 0; j < n; ++j) std::memcpy(&line[size_t(j)], srow + int64_t(cols[size_t(j0 + j)]) * 4, 4);
      sampled = ys;
    }
    uint8_t* d = dst->At(int32_t(dx + x0 + j0), int32_t(dy + i));
    if (alpha_flag) {
      pix::blend_row<pix::Formula::Plain, pix::Weight::SrcAlpha, pix::AlphaOut::KeepBase>(
          d, d, reinterpret_cast<const uint8_t*>(line.data()), n, 0);
    } else {
      for (int64_t j = 0; j < n; ++j) {
        uint32_t v;
        std::memcpy(&v, d + j * 4, 4);
        v = (line[size_t(j)] & 0x00FFFFFFu) | (v & 0xFF000000u);
        std::memcpy(d + j * 4, &v, 4);
      }
    }
  }
}


namespace {
void sin_cos_128(double degrees, int32_t& s, int32_t& c) {
  const double theta = degrees * 2.0 * 3.14159265358979323846 / 360.0;
  s = static_cast<int32_t>(128.0 * std::sin(theta));
  c = static_cast<int32_t>(128.0 * std::cos(theta));
}
}  // namespace

void RotateZoom(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                   const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                   double degrees) {
  if (!is32(dst) || !is32(src) || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  int32_t t, u;
  sin_cos_128(degrees, t, u);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dx)), j1 = std::min<int64_t>(dw, int64_t(dst->Width()) - dx);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dy)), i1 = std::min<int64_t>(dh, int64_t(dst->Height()) - dy);
  if (j1 <= j0 || i1 <= i0) return;
  const std::vector<int32_t> cols = BuildIndexTable(sw, dw, j0, j1 - j0);
  const std::vector<int32_t> rows = BuildIndexTable(sh, dh, i0, i1 - i0);
  const int64_t W = src->Width(), H = src->Height();
  const uint8_t* const pix = src->m_pcPix;
  const int64_t pitch = src->m_nPitch;
  // The column terms once per call; the row terms once per row.
  std::vector<int64_t> ux(cols.size()), tx(cols.size());
  for (size_t k = 0; k < cols.size(); ++k) {
    const int64_t x = int64_t(sx) + cols[k] - 640;
    ux[k] = u * x;
    tx[k] = t * x;
  }
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + j0), int32_t(dy + i));
    const int64_t y = int64_t(sy) + rows[size_t(i - i0)] - 360;
    const int64_t ty = t * y, uy = u * y;
    for (size_t k = 0; k < cols.size(); ++k, d += 4) {
      const int64_t p = ty + ux[k];
      const int64_t q = uy - tx[k];
      const int64_t xs = (p >> 7) + 640, ys = (q >> 7) + 360;
      if (p < -81920 || q < -46080 || xs >= W || ys >= H) {
        d[0] = d[1] = d[2] = 0;
        continue;
      }
      const uint8_t* s = pix + ys * pitch + xs * 4;
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

namespace {
// Rule wipe rows: out = new + ((old - new) * k >> 7) with k looked up by the mask byte.
void rule_row_plain(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m,
                    int32_t count, const int32_t* k_of) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t k = k_of[m[i]];
    for (int c = 0; c < 3; ++c) d[4 * i + c] = static_cast<uint8_t>(n[4 * i + c] + (((o[4 * i + c] - n[4 * i + c]) * k) >> 7));
  }
}

// The two-pixel path's weight is clamp(m + 256 - f, 0, 255) >> 1 for every f: below 256 the sum
// is never negative, from 256 on it never exceeds 255.
void rule_row_pair(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m,
                   int32_t count, const int32_t* k_of, int32_t f) {
  int32_t i = 0;
#if defined(__SSE2__)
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
  for (; i < count; ++i) {
    const int32_t k = k_of[m[i]];
    for (int c = 0; c < 4; ++c) d[4 * i + c] = static_cast<uint8_t>(n[4 * i + c] + (((o[4 * i + c] - n[4 * i + c]) * k) >> 7));
  }
}
}  // namespace

void RuleWipe(const CBuffer* new_pic, const CBuffer* old_pic, CBuffer* target,
                   const CBuffer* mask, float x) {
  if (!usable32(target)) return;
  // Without a mask plane the wipe is a plain cross-fade, so that it still ends on the new picture.
  if (!mask || !mask->m_pcPix || mask->m_wBytesPerPixel != 1 || mask->Width() <= 0) {
    ::TransBlendOver(old_pic, target, new_pic, x);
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


}  // namespace ref
