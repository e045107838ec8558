// Rotation in 7-bit fixed point: the rotated sprite blit and the rotate-zoom of the transitions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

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

namespace {
// A run of target rows that sample the same source row (the zoom repeats rows): their row terms
// and the run [j0, j1) of distinct columns that sample inside the source.
struct TurnRow {
  int64_t ty, uy;
  int64_t j0, j1;
  int64_t first, count;
};

// Per-call tables, kept between frames so that a frame allocates nothing once they have grown.
struct TurnScratch {
  std::vector<int32_t> ucol, slot, first;
  std::vector<int64_t> ux, tx;
  std::vector<uint32_t> ax, bx, lines;
  std::vector<TurnRow> rows;
};

// The zoom repeats columns and rows, so each distinct (column, row) pair is sampled once into a
// line, a band of distinct rows at a time, and the lines are then spread over the target rows.
// The band's lines stay in the near cache; the sampling walks the band in tiles of distinct
// columns so that the source area it reads (a turned parallelogram) stays near too.
constexpr int64_t kBand = 16, kTileCols = 64;

void black_span(uint8_t* d, int64_t from, int64_t to) {
  for (int64_t k = from; k < to; ++k) {
    uint32_t v;
    std::memcpy(&v, d + 4 * k, 4);
    v &= 0xFF000000u;
    std::memcpy(d + 4 * k, &v, 4);
  }
}

// Distinct columns a .. b - 1 of one source row, with the sums in 64 bits: any source size.
void sample_plain(uint32_t* line, const TurnRow& row, const int64_t* UX, const int64_t* TX, const uint8_t* pix,
                  int64_t pitch, int64_t a, int64_t b) {
  for (int64_t j = a; j < b; ++j) {
    const int64_t xs = ((row.ty + UX[j]) >> 7) + 640, ys = ((row.uy - TX[j]) >> 7) + 360;
    std::memcpy(&line[j], pix + ys * pitch + xs * 4, 4);
  }
}

// Target columns k0 .. k1 - 1 of one row from its line: colour from the line, alpha kept.
void spread_plain(uint8_t* d, const uint32_t* line, const int32_t* slot, int64_t k0, int64_t k1) {
  for (int64_t k = k0; k < k1; ++k) {
    uint32_t v;
    std::memcpy(&v, d + 4 * k, 4);
    v = (line[slot[k]] & 0x00FFFFFFu) | (v & 0xFF000000u);
    std::memcpy(d + 4 * k, &v, 4);
  }
}

#if defined(__SSE2__)
// The same, eight samples to a gather. The sums are kept offset to the source's corner and
// shifted left by 9 in 32-bit lanes that wrap: inside a run the offset sum lies in 0 .. size * 128,
// so the shifted lane holds it exactly with the source column (or row) in its high half. One
// multiply-add of the two halves by (1, stride) then gives the pixel's index.
__attribute__((target("avx2"))) void sample_avx2(uint32_t* line, uint32_t p0, uint32_t q0, const uint32_t* ax,
                                                 const uint32_t* bx, const uint8_t* pix, int32_t stride, int64_t a,
                                                 int64_t b) {
  if (b - a < 8) {
    for (int64_t j = a; j < b; ++j) {
      const uint32_t xs = (p0 + ax[j]) >> 16, ys = (q0 - bx[j]) >> 16;
      std::memcpy(&line[j], pix + (int64_t(ys) * stride + xs) * 4, 4);
    }
    return;
  }
  const int* base = reinterpret_cast<const int*>(pix);
  const __m256i mul = _mm256_set1_epi32(int32_t((uint32_t(stride) << 16) | 1u));
  const __m256i pv = _mm256_set1_epi32(int32_t(p0)), qv = _mm256_set1_epi32(int32_t(q0));
  // The last group is moved back to end at b: it samples a few columns again, to the same values.
  for (int64_t j = a;; j += 8) {
    if (j > b - 8) j = b - 8;
    const __m256i p = _mm256_add_epi32(pv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ax + j)));
    const __m256i q = _mm256_sub_epi32(qv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bx + j)));
    const __m256i at = _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(p, 16), q, 0xAA), mul);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + j), _mm256_i32gather_epi32(base, at, 4));
    if (j + 8 >= b) break;
  }
}

// Eight target columns take at most eight consecutive line entries (the slots rise by 0 or 1),
// so one load and one lane permute spread them.
__attribute__((target("avx2"))) void spread_avx2(uint8_t* d, const uint32_t* line, const int32_t* slot, int64_t k0,
                                                 int64_t k1) {
  if (k1 - k0 < 8) return spread_plain(d, line, slot, k0, k1);
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u));
  for (int64_t k = k0;; k += 8) {
    if (k > k1 - 8) k = k1 - 8;
    const int32_t s0 = slot[k];
    const __m256i perm = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(slot + k)),
                                          _mm256_set1_epi32(s0));
    const __m256i sv =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + s0)), perm);
    __m256i* out = reinterpret_cast<__m256i*>(d + 4 * k);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(sv, _mm256_loadu_si256(out), keep));
    if (k + 8 >= k1) break;
  }
}
#endif
}  // namespace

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
  const std::vector<int32_t> rtab = BuildIndexTable(sh, dh, i0, i1 - i0);
  const int64_t W = src->Width(), H = src->Height();
  const uint8_t* const pix = src->m_pcPix;
  const int64_t pitch = src->m_nPitch;
  const int64_t n = int64_t(cols.size()), m = int64_t(rtab.size());
  thread_local TurnScratch sc;
  // The distinct columns (the table rises, so equal entries stand together): slot[k] is column
  // k's place among them, first[j] the first target column of distinct column j.
  sc.ucol.clear();
  sc.first.clear();
  sc.slot.resize(size_t(n));
  for (int64_t k = 0; k < n; ++k) {
    if (k == 0 || cols[size_t(k)] != cols[size_t(k - 1)]) {
      sc.ucol.push_back(cols[size_t(k)]);
      sc.first.push_back(int32_t(k));
    }
    sc.slot[size_t(k)] = int32_t(sc.ucol.size() - 1);
  }
  sc.first.push_back(int32_t(n));
  const int64_t nu = int64_t(sc.ucol.size());
  sc.ux.resize(size_t(nu));
  sc.tx.resize(size_t(nu));
  int64_t* const UX = sc.ux.data();
  int64_t* const TX = sc.tx.data();
  // The column terms once per call; the row terms once per distinct row.
  for (int64_t j = 0; j < nu; ++j) {
    const int64_t x = int64_t(sx) + sc.ucol[size_t(j)] - 640;
    UX[j] = u * x;
    TX[j] = t * x;
  }
  // p and q move one way along a row (the columns rise), so the columns that sample inside the
  // source form one run per row: found by bisection, copied without tests, black around it.
  const int64_t p_lo = -81920, p_hi = (W - 640) * 128, q_lo = -46080, q_hi = (H - 360) * 128;
  auto first = [nu](auto pred) {
    int64_t lo = 0, hi = nu;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  // The run [a, b) of j where lo <= f(j) < hi for an f that rises (or falls) with j.
  auto run_of = [&](auto f, bool rising, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    if (rising) {
      a = first([&](int64_t j) { return f(j) >= lo; });
      b = first([&](int64_t j) { return f(j) >= hi; });
    } else {
      a = first([&](int64_t j) { return f(j) < hi; });
      b = first([&](int64_t j) { return f(j) < lo; });
    }
    if (b < a) b = a;
  };
  const int64_t x0 = dx + j0, y0 = dy + i0;
  const int32_t* const F = sc.first.data();
  sc.rows.clear();
  for (int64_t r = 0; r < m; ++r) {
    if (r > 0 && rtab[size_t(r)] == rtab[size_t(r - 1)]) {
      ++sc.rows.back().count;
    } else {
      const int64_t y = int64_t(sy) + rtab[size_t(r)] - 360;
      TurnRow row{t * y, u * y, 0, 0, r, 1};
      int64_t pa, pb, qa, qb;
      run_of([&](int64_t j) { return row.ty + UX[j]; }, u >= 0, p_lo, p_hi, pa, pb);
      run_of([&](int64_t j) { return row.uy - TX[j]; }, t <= 0, q_lo, q_hi, qa, qb);
      row.j0 = std::max(pa, qa);
      row.j1 = std::max(row.j0, std::min(pb, qb));
      sc.rows.push_back(row);
    }
    const TurnRow& row = sc.rows.back();
    uint8_t* d = dst->At(int32_t(x0), int32_t(y0 + r));
    black_span(d, 0, F[row.j0]);
    black_span(d, F[row.j1], n);
  }
  bool wide = true;
#if defined(__SSE2__)
  // Column and row indices of 15 bits, and the index of the pixel in 31.
  wide = !(pix::has_avx2() && W < 32768 && H < 32768 && pitch % 4 == 0 && pitch / 4 < 32768);
  if (!wide) {
    sc.ax.resize(size_t(nu));
    sc.bx.resize(size_t(nu));
    for (int64_t j = 0; j < nu; ++j) {
      sc.ax[size_t(j)] = uint32_t(uint64_t(UX[j] - UX[0]) << 9);
      sc.bx[size_t(j)] = uint32_t(uint64_t(TX[j] - TX[0]) << 9);
    }
  }
#endif
  // Each line has room for a whole vector read past its last entry.
  const int64_t span = nu + 8;
  sc.lines.resize(size_t(kBand * span));
  const int64_t nr = int64_t(sc.rows.size());
  for (int64_t g0 = 0; g0 < nr; g0 += kBand) {
    const int64_t g1 = std::min(nr, g0 + kBand);
    for (int64_t c0 = 0; c0 < nu; c0 += kTileCols) {
      const int64_t c1 = std::min(nu, c0 + kTileCols);
      for (int64_t g = g0; g < g1; ++g) {
        const TurnRow& row = sc.rows[size_t(g)];
        const int64_t a = std::max(c0, row.j0), b = std::min(c1, row.j1);
        if (a >= b) continue;
        uint32_t* line = sc.lines.data() + (g - g0) * span;
#if defined(__SSE2__)
        if (!wide) {
          sample_avx2(line, uint32_t(uint64_t(row.ty + UX[0] + 81920) << 9),
                      uint32_t(uint64_t(row.uy - TX[0] + 46080) << 9), sc.ax.data(), sc.bx.data(), pix,
                      int32_t(pitch / 4), a, b);
          continue;
        }
#endif
        sample_plain(line, row, UX, TX, pix, pitch, a, b);
      }
    }
    for (int64_t g = g0; g < g1; ++g) {
      const TurnRow& row = sc.rows[size_t(g)];
      const int64_t k0 = F[row.j0], k1 = F[row.j1];
      if (k0 >= k1) continue;
      const uint32_t* line = sc.lines.data() + (g - g0) * span;
      for (int64_t r = row.first; r < row.first + row.count; ++r) {
        uint8_t* d = dst->At(int32_t(x0), int32_t(y0 + r));
#if defined(__SSE2__)
        if (!wide) {
          spread_avx2(d, line, sc.slot.data(), k0, k1);
          continue;
        }
#endif
        spread_plain(d, line, sc.slot.data(), k0, k1);
      }
    }
  }
}
