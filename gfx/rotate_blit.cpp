// Rotation in 7-bit fixed point: the rotated sprite blit and the rotate-zoom of the transitions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "gfx/pixel_kernels.h"
#include "gfx/scale.h"

namespace {
bool is32(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

void sin_cos_128(double degrees, int32_t& s, int32_t& c) {
  const double theta = degrees * 2.0 * std::numbers::pi / 360.0;
  s = static_cast<int32_t>(128.0 * std::sin(theta));
  c = static_cast<int32_t>(128.0 * std::cos(theta));
}
}  // namespace

void BufRotateBlit(CBuffer* dst, int32_t dx, int32_t dy, const CBuffer* src, int32_t w, int32_t h,
                   int32_t px, int32_t py, double degrees, int alpha_flag) {
  if (!is32(dst) || !is32(src) || w <= 0 || h <= 0) return;
  int32_t s, c;
  sin_cos_128(degrees, s, c);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dx)), j1 = std::min<int64_t>(w, int64_t(dst->Width()) - dx);
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dy)), i1 = std::min<int64_t>(h, int64_t(dst->Height()) - dy);
  // Locals: the pixel stores could otherwise alias the buffers' own fields.
  const int64_t W = src->Width(), H = src->Height(), pitch = src->m_nPitch;
  const uint8_t* const pix = src->m_pcPix;
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + j0), int32_t(dy + i));
    const int64_t v = i - py;
    // u * c + v * s and v * c - u * s step by c and -s along the row.
    int64_t pu = (j0 - px) * c + v * s, qu = v * c - (j0 - px) * s;
    for (int64_t j = j0; j < j1; ++j, d += 4, pu += c, qu -= s) {
      const int64_t xs = px + (pu >> 7);
      const int64_t ys = py + (qu >> 7);
      if (xs < 0 || ys < 0 || xs >= W || ys >= H) continue;
      const uint8_t* p = pix + ys * pitch + xs * 4;
      if (alpha_flag) {
        const int32_t a = p[3];
        for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] + (((p[k] - d[k]) * a) >> 8));
      } else {
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
      }
    }
  }
}

#if defined(__SSE2__)
// Columns k0 .. k1 - 1 of one row, all inside the source: eight samples to a gather. p and q are
// the row's sums less the first column's terms, so every value here fits 32 bits.
__attribute__((target("avx2"))) int64_t rotate_run_avx2(uint8_t* d, const uint8_t* pix, int64_t pitch, int32_t p0,
                                                        int32_t q0, const int32_t* ux, const int32_t* tx, int64_t k0,
                                                        int64_t k1) {
  const __m256i pv = _mm256_set1_epi32(p0), qv = _mm256_set1_epi32(q0);
  const __m256i cx = _mm256_set1_epi32(640), cy = _mm256_set1_epi32(360);
  const __m256i stride = _mm256_set1_epi32(int32_t(pitch / 4));
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u));
  const int* base = reinterpret_cast<const int*>(pix);
  int64_t k = k0;
  for (; k + 8 <= k1; k += 8) {
    const __m256i p = _mm256_add_epi32(pv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ux + k)));
    const __m256i q = _mm256_sub_epi32(qv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tx + k)));
    const __m256i xs = _mm256_add_epi32(_mm256_srai_epi32(p, 7), cx);
    const __m256i ys = _mm256_add_epi32(_mm256_srai_epi32(q, 7), cy);
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ys, stride), xs);
    const __m256i sv = _mm256_i32gather_epi32(base, at, 4);
    __m256i* out = reinterpret_cast<__m256i*>(d + 4 * k);
    const __m256i dv = _mm256_loadu_si256(out);
    _mm256_storeu_si256(out, _mm256_or_si256(_mm256_andnot_si256(keep, sv), _mm256_and_si256(dv, keep)));
  }
  return k;
}
#endif

void BufRotateZoom(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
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
  // p and q move one way along a row (the column table rises), so the columns that sample inside
  // the source form one run per row: found by bisection, copied without tests, black around it.
  const int64_t n = int64_t(cols.size());
  const int64_t p_lo = -81920, p_hi = (W - 640) * 128, q_lo = -46080, q_hi = (H - 360) * 128;
  auto first = [n](auto pred) {
    int64_t lo = 0, hi = n;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  // The run [a, b) of k where lo <= f(k) < hi for an f that rises (or falls) with k.
  auto run_of = [&](auto f, bool rising, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    if (rising) {
      a = first([&](int64_t k) { return f(k) >= lo; });
      b = first([&](int64_t k) { return f(k) >= hi; });
    } else {
      a = first([&](int64_t k) { return f(k) < hi; });
      b = first([&](int64_t k) { return f(k) < lo; });
    }
    if (b < a) b = a;
  };
  const int64_t* UX = ux.data();
  const int64_t* TX = tx.data();
  // The column terms less the first, in 32 bits, where the sizes keep them there.
  const bool narrow = pix::has_avx2() && n >= 8 && W * H < (int64_t(1) << 30) && pitch == W * 4 &&
                      std::abs(UX[n - 1] - UX[0]) < (int64_t(1) << 30) && std::abs(TX[n - 1] - TX[0]) < (int64_t(1) << 30);
  std::vector<int32_t> ux32, tx32;
  if (narrow) {
    ux32.resize(size_t(n));
    tx32.resize(size_t(n));
    for (int64_t k = 0; k < n; ++k) {
      ux32[size_t(k)] = int32_t(UX[k] - UX[0]);
      tx32[size_t(k)] = int32_t(TX[k] - TX[0]);
    }
  }
  for (int64_t i = i0; i < i1; ++i) {
    uint8_t* d = dst->At(int32_t(dx + j0), int32_t(dy + i));
    const int64_t y = int64_t(sy) + rows[size_t(i - i0)] - 360;
    const int64_t ty = t * y, uy = u * y;
    int64_t pa, pb, qa, qb;
    run_of([&](int64_t k) { return ty + UX[k]; }, u >= 0, p_lo, p_hi, pa, pb);
    run_of([&](int64_t k) { return uy - TX[k]; }, t <= 0, q_lo, q_hi, qa, qb);
    const int64_t k0 = std::max(pa, qa);
    const int64_t k1 = std::max(k0, std::min(pb, qb));
    auto black = [&](int64_t from, int64_t to) {
      for (int64_t k = from; k < to; ++k) {
        uint32_t v;
        std::memcpy(&v, d + 4 * k, 4);
        v &= 0xFF000000u;
        std::memcpy(d + 4 * k, &v, 4);
      }
    };
    black(0, k0);
    int64_t k = k0;
#if defined(__SSE2__)
    // Inside the run p and q stay within the source's range, so the row sums fit 32 bits there.
    if (narrow && k1 - k0 >= 8)
      k = rotate_run_avx2(d, pix, pitch, int32_t(ty + UX[0]), int32_t(uy - TX[0]), ux32.data(), tx32.data(), k0, k1);
#endif
    for (; k < k1; ++k) {
      const int64_t xs = ((ty + UX[k]) >> 7) + 640, ys = ((uy - TX[k]) >> 7) + 360;
      uint32_t v, sv;
      std::memcpy(&sv, pix + ys * pitch + xs * 4, 4);
      std::memcpy(&v, d + 4 * k, 4);
      v = (sv & 0x00FFFFFFu) | (v & 0xFF000000u);
      std::memcpy(d + 4 * k, &v, 4);
    }
    black(k1, n);
  }
}
