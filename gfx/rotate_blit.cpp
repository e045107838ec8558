// Rotation in 7-bit fixed point: the rotated sprite blit and the rotate-zoom of the transitions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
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
// Vectors of lane tables read with aligned loads.
template <class T>
struct AlignedAlloc {
  using value_type = T;
  AlignedAlloc() = default;
  template <class U>
  AlignedAlloc(const AlignedAlloc<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(32))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(32)); }
  bool operator==(const AlignedAlloc&) const { return true; }
};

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
  std::vector<uint32_t> ax, bx, axk, bxk, lines;
  // Per group of eight target columns: the first slot, and the slots less it (32-byte aligned).
  std::vector<int32_t> group_slot;
  std::vector<int32_t, AlignedAlloc<int32_t>> group_lanes;
  std::vector<TurnRow> rows;
};

// The zoom repeats columns and rows, so each distinct (column, row) pair is sampled once into a
// line, a band of distinct rows at a time, and the lines are then spread over the target rows.
// The band's lines stay in the near cache; the sampling walks the band in tiles of distinct
// columns so that the source area it reads (a turned parallelogram) stays near too.
// Near a quarter turn a band is taller: each source row then gives the band more of its pixels
// at a time, and the blocks of the band take kQuarterCols columns each in turn.
constexpr int64_t kBand = 16, kTileCols = 64, kQuarterBand = 32, kQuarterCols = 64;

void black_span(uint8_t* d, int64_t from, int64_t to) {
  int64_t k = from;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; k + 4 <= to; k += 4) {
    __m128i* p = reinterpret_cast<__m128i*>(d + 4 * k);
    _mm_storeu_si128(p, _mm_and_si128(_mm_loadu_si128(p), keep));
  }
#endif
  for (; k < to; ++k) {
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
// The sums are kept offset to the source's corner and shifted left by 9 in 32-bit lanes that
// wrap: inside a run the offset sum lies in 0 .. size * 128, so the shifted lane holds it exactly
// with the source column (or row) in its high half. One multiply-add of the two halves by
// (1, stride) then gives the pixel's index.
__attribute__((target("avx2"))) inline __m256i pixel_index(__m256i p, __m256i q, __m256i mul) {
  return _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(p, 16), q, 0xAA), mul);
}

// sample_plain eight samples to a gather, in the shifted sums. With Merge the samples go straight
// into a target row instead, its alpha kept.
template <bool Merge = false>
__attribute__((target("avx2"))) void sample_avx2(uint32_t* line, uint32_t p0, uint32_t q0, const uint32_t* ax,
                                                 const uint32_t* bx, const uint8_t* pix, int32_t stride,
                                                 int64_t total, bool near_half, int64_t a, int64_t b) {
  if (b - a < 8) {
    for (int64_t j = a; j < b; ++j) {
      const uint32_t xs = (p0 + ax[j]) >> 16, ys = (q0 - bx[j]) >> 16;
      uint32_t sv;
      std::memcpy(&sv, pix + (int64_t(ys) * stride + xs) * 4, 4);
      if (Merge) sv = (sv & 0x00FFFFFFu) | (line[j] & 0xFF000000u);
      line[j] = sv;
    }
    return;
  }
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u));
  const int* base = reinterpret_cast<const int*>(pix);
  const __m256i mul = _mm256_set1_epi32(int32_t((uint32_t(stride) << 16) | 1u));
  const __m256i pv = _mm256_set1_epi32(int32_t(p0)), qv = _mm256_set1_epi32(int32_t(q0));
  // The last group is moved back to end at b: it samples a few columns again, to the same values.
  for (int64_t j = a;; j += 8) {
    if (j > b - 8) j = b - 8;
    const __m256i p = _mm256_add_epi32(pv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ax + j)));
    const __m256i q = _mm256_sub_epi32(qv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bx + j)));
    const __m256i at = pixel_index(p, q, mul);
    __m256i sv;
    if (near_half) {
      // Near a half turn eight columns mostly read one source row, at most eight pixels apart (the
      // sums rise or fall along the row, so the first and last bound the others): then one load
      // and a lane permute instead of the gather.
      const uint32_t xf = (p0 + ax[j]) >> 16, xl = (p0 + ax[j + 7]) >> 16;
      const uint32_t yf = (q0 - bx[j]) >> 16, yl = (q0 - bx[j + 7]) >> 16;
      if (yf == yl && (xf > xl ? xf - xl : xl - xf) <= 7) {
        const int64_t from = std::min(int64_t(yf) * stride + std::min(xf, xl), total - 8);
        sv = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + from)),
                                         _mm256_sub_epi32(at, _mm256_set1_epi32(int32_t(from))));
      } else {
        sv = _mm256_i32gather_epi32(base, at, 4);
      }
    } else {
      sv = _mm256_i32gather_epi32(base, at, 4);
    }
    __m256i* out = reinterpret_cast<__m256i*>(line + j);
    if (Merge) sv = _mm256_blendv_epi8(sv, _mm256_loadu_si256(out), keep);
    _mm256_storeu_si256(out, sv);
    if (j + 8 >= b) break;
  }
}

// Eight distinct rows g .. g + 7 over the columns [jlo, jhi) that are inside all eight runs, in
// blocks of 8 x 8. Near a quarter turn a source column runs along the target rows, so the eight
// rows of one column read one source row, at most eight pixels apart: then one load and one lane
// permute take the eight samples and a transpose lays them in the lines. The sums rise or fall
// with the row (and with the column), so the block's first and last rows bound the others.
// Columns whose eight rows cross a source row are gathered. Returns where the blocks stopped.
__attribute__((target("avx2"))) int64_t sample_block8_avx2(uint32_t* lines, int64_t span, const uint32_t* p0s,
                                                           const uint32_t* q0s, const uint32_t* ax,
                                                           const uint32_t* bx, const uint8_t* pix, int32_t stride,
                                                           int64_t total, int64_t jlo, int64_t jhi) {
  const int* base = reinterpret_cast<const int*>(pix);
  const __m256i mul = _mm256_set1_epi32(int32_t((uint32_t(stride) << 16) | 1u));
  const __m256i pv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0s));
  const __m256i qv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q0s));
  const __m256i pf = _mm256_set1_epi32(int32_t(p0s[0])), pl = _mm256_set1_epi32(int32_t(p0s[7]));
  const __m256i qf = _mm256_set1_epi32(int32_t(q0s[0])), ql = _mm256_set1_epi32(int32_t(q0s[7]));
  const __m256i seven = _mm256_set1_epi32(7), last = _mm256_set1_epi32(int32_t(total - 8));
  int64_t j = jlo;
  for (; j + 8 <= jhi; j += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ax + j));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bx + j));
    const __m256i p_first = _mm256_add_epi32(pf, a), p_last = _mm256_add_epi32(pl, a);
    const __m256i q_first = _mm256_sub_epi32(qf, b), q_last = _mm256_sub_epi32(ql, b);
    const __m256i x_first = _mm256_srli_epi32(p_first, 16), x_last = _mm256_srli_epi32(p_last, 16);
    const __m256i same_row = _mm256_cmpeq_epi32(_mm256_srli_epi32(q_first, 16), _mm256_srli_epi32(q_last, 16));
    const __m256i apart = _mm256_abs_epi32(_mm256_sub_epi32(x_first, x_last));
    const __m256i near = _mm256_andnot_si256(_mm256_cmpgt_epi32(apart, seven), same_row);
    const int near_mask = _mm256_movemask_ps(_mm256_castsi256_ps(near));
    // Each column's load starts at its eight's lowest pixel, moved back where a whole load would
    // pass the last pixel; lane r then takes its source column less `lead`, the lowest pixel's
    // column less the distance the start was moved back.
    const __m256i lowest = _mm256_min_epi32(pixel_index(p_first, q_first, mul), pixel_index(p_last, q_last, mul));
    const __m256i from = _mm256_min_epi32(lowest, last);
    alignas(32) int32_t start[8], lead[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(start), from);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lead),
                       _mm256_add_epi32(_mm256_min_epi32(x_first, x_last), _mm256_sub_epi32(from, lowest)));
    __m256i c[8];
    for (int k = 0; k < 8; ++k) {
      const __m256i p = _mm256_add_epi32(pv, _mm256_set1_epi32(int32_t(ax[j + k])));
      if (near_mask >> k & 1) {
        const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + start[k]));
        c[k] = _mm256_permutevar8x32_epi32(run, _mm256_sub_epi32(_mm256_srli_epi32(p, 16), _mm256_set1_epi32(lead[k])));
      } else {
        const __m256i q = _mm256_sub_epi32(qv, _mm256_set1_epi32(int32_t(bx[j + k])));
        c[k] = _mm256_i32gather_epi32(base, pixel_index(p, q, mul), 4);
      }
    }
    const __m256i t0 = _mm256_unpacklo_epi32(c[0], c[1]), t1 = _mm256_unpackhi_epi32(c[0], c[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(c[2], c[3]), t3 = _mm256_unpackhi_epi32(c[2], c[3]);
    const __m256i t4 = _mm256_unpacklo_epi32(c[4], c[5]), t5 = _mm256_unpackhi_epi32(c[4], c[5]);
    const __m256i t6 = _mm256_unpacklo_epi32(c[6], c[7]), t7 = _mm256_unpackhi_epi32(c[6], c[7]);
    const __m256i u0 = _mm256_unpacklo_epi64(t0, t2), u1 = _mm256_unpackhi_epi64(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi64(t1, t3), u3 = _mm256_unpackhi_epi64(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi64(t4, t6), u5 = _mm256_unpackhi_epi64(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi64(t5, t7), u7 = _mm256_unpackhi_epi64(t5, t7);
    const __m256i rows[8] = {_mm256_permute2x128_si256(u0, u4, 0x20), _mm256_permute2x128_si256(u1, u5, 0x20),
                             _mm256_permute2x128_si256(u2, u6, 0x20), _mm256_permute2x128_si256(u3, u7, 0x20),
                             _mm256_permute2x128_si256(u0, u4, 0x31), _mm256_permute2x128_si256(u1, u5, 0x31),
                             _mm256_permute2x128_si256(u2, u6, 0x31), _mm256_permute2x128_si256(u3, u7, 0x31)};
    for (int r = 0; r < 8; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lines + r * span + j), rows[r]);
  }
  return j;
}

// Target columns in groups of eight from 8 * (k0 / 8) to k1, limited to n: eight target columns
// take at most eight consecutive line entries (the slots rise by 0 or 1), so one load and one
// lane permute spread them, the group's first slot and lane offsets read from tables. Columns
// outside [k0, k1) that the groups cover are the caller's to paint black afterwards. With `like`
// (a row with the same samples already spread) the colours are copied from it instead.
__attribute__((target("avx2"))) void spread_avx2(uint8_t* d, const uint32_t* line, const int32_t* slot,
                                                 const int32_t* group_slot, const int32_t* group_lanes,
                                                 const uint8_t* like, int64_t n, int64_t k0, int64_t k1) {
  if (n < 8) return spread_plain(d, line, slot, k0, k1);
  const __m256i keep = _mm256_set1_epi32(int32_t(0xFF000000u));
  const int64_t whole = n & ~int64_t(7);
  int64_t k = k0 & ~int64_t(7);
  const int64_t end = std::min(whole, k1);
  if (like) {
    for (; k < end; k += 8) {
      __m256i* out = reinterpret_cast<__m256i*>(d + 4 * k);
      const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(like + 4 * k));
      _mm256_storeu_si256(out, _mm256_blendv_epi8(sv, _mm256_loadu_si256(out), keep));
    }
  } else {
    for (; k < end; k += 8) {
      const __m256i perm = _mm256_load_si256(reinterpret_cast<const __m256i*>(group_lanes + k));
      const __m256i sv = _mm256_permutevar8x32_epi32(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + group_slot[k >> 3])), perm);
      __m256i* out = reinterpret_cast<__m256i*>(d + 4 * k);
      _mm256_storeu_si256(out, _mm256_blendv_epi8(sv, _mm256_loadu_si256(out), keep));
    }
  }
  // The columns past the last whole group: one group ending at n.
  if (k < k1) {
    k = n - 8;
    const int32_t s0 = slot[k];
    const __m256i perm = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(slot + k)),
                                          _mm256_set1_epi32(s0));
    const __m256i sv =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + s0)), perm);
    __m256i* out = reinterpret_cast<__m256i*>(d + 4 * k);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(sv, _mm256_loadu_si256(out), keep));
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
  // The first j where pred holds (it holds from some j on), walked from a guess: the bounds of
  // one row lie near those of the row before (they move one way as the rows go down), so the
  // walks of a whole call take about as many steps as there are columns and rows.
  auto first_from = [nu](int64_t j, auto pred) {
    while (j > 0 && pred(j - 1)) --j;
    while (j < nu && !pred(j)) ++j;
    return j;
  };
  // The run [a, b) of j where lo <= f(j) < hi for an f that rises (or falls) with j; `at` holds
  // the two walks' positions from the row before.
  auto run_of = [&](auto f, bool rising, int64_t lo, int64_t hi, int64_t* at, int64_t& a, int64_t& b) {
    if (rising) {
      at[0] = first_from(at[0], [&](int64_t j) { return f(j) >= lo; });
      at[1] = first_from(at[1], [&](int64_t j) { return f(j) >= hi; });
    } else {
      at[0] = first_from(at[0], [&](int64_t j) { return f(j) < hi; });
      at[1] = first_from(at[1], [&](int64_t j) { return f(j) < lo; });
    }
    a = at[0];
    b = std::max(a, at[1]);
  };
  const int64_t x0 = dx + j0, y0 = dy + i0;
  const int32_t* const F = sc.first.data();
  sc.rows.clear();
  int64_t p_at[2] = {}, q_at[2] = {};
  for (int64_t r = 0; r < m; ++r) {
    if (r > 0 && rtab[size_t(r)] == rtab[size_t(r - 1)]) {
      ++sc.rows.back().count;
    } else {
      const int64_t y = int64_t(sy) + rtab[size_t(r)] - 360;
      TurnRow row{t * y, u * y, 0, 0, r, 1};
      int64_t pa, pb, qa, qb;
      run_of([&](int64_t j) { return row.ty + UX[j]; }, u >= 0, p_lo, p_hi, p_at, pa, pb);
      run_of([&](int64_t j) { return row.uy - TX[j]; }, t <= 0, q_lo, q_hi, q_at, qa, qb);
      row.j0 = std::max(pa, qa);
      row.j1 = std::max(row.j0, std::min(pb, qb));
      sc.rows.push_back(row);
    }
  }
  [[maybe_unused]] bool wide = true;
  // The pixels a whole load may reach: up to the last row's last pixel. Within a quarter turn's
  // ends (or a half turn's) a source row changes only every 128 / |u| target rows (or 128 / |t|
  // columns), so the loads of eight neighbours mostly succeed; elsewhere they are not tried.
  [[maybe_unused]] const int64_t total = (H - 1) * (pitch / 4) + W;
  [[maybe_unused]] bool near_quarter = false, near_half = false, direct = false;
  const int64_t nr = int64_t(sc.rows.size());
#if defined(__SSE2__)
  // Column and row indices of 15 bits, and the index of the pixel in 31.
  wide = !(pix::has_avx2() && W < 32768 && H < 32768 && pitch % 4 == 0 && pitch / 4 < 32768);
  near_quarter = !wide && total >= 8 && nu >= 8 && std::abs(u) <= 4;
  near_half = !wide && total >= 8 && std::abs(t) <= 4;
  // Where the zoom repeats few samples the lines would only add a pass: straight into the target.
  direct = !wide && !near_quarter && 4 * nu * nr > 3 * n * m;
  if (!wide) {
    sc.ax.resize(size_t(nu));
    sc.bx.resize(size_t(nu));
    for (int64_t j = 0; j < nu; ++j) {
      sc.ax[size_t(j)] = uint32_t(uint64_t(UX[j] - UX[0]) << 9);
      sc.bx[size_t(j)] = uint32_t(uint64_t(TX[j] - TX[0]) << 9);
    }
    if (direct) {
      sc.axk.resize(size_t(n));
      sc.bxk.resize(size_t(n));
      for (int64_t k = 0; k < n; ++k) {
        sc.axk[size_t(k)] = sc.ax[size_t(sc.slot[size_t(k)])];
        sc.bxk[size_t(k)] = sc.bx[size_t(sc.slot[size_t(k)])];
      }
    }
    const int64_t whole = n & ~int64_t(7);
    sc.group_slot.resize(size_t(whole / 8));
    sc.group_lanes.resize(size_t(whole));
    for (int64_t k = 0; k < whole; ++k) {
      if (k % 8 == 0) sc.group_slot[size_t(k / 8)] = sc.slot[size_t(k)];
      sc.group_lanes[size_t(k)] = sc.slot[size_t(k)] - sc.slot[size_t(k & ~int64_t(7))];
    }
  }
#endif
  // Each line has room for a whole vector read past its last entry.
  const int64_t span = nu + 8;
#if defined(__SSE2__)
  if (direct) {
    for (const TurnRow& row : sc.rows) {
      const int64_t k0 = F[row.j0], k1 = F[row.j1];
      const uint32_t p0 = uint32_t(uint64_t(row.ty + UX[0] + 81920) << 9);
      const uint32_t q0 = uint32_t(uint64_t(row.uy - TX[0] + 46080) << 9);
      for (int64_t r = row.first; r < row.first + row.count; ++r) {
        uint8_t* d = dst->At(int32_t(x0), int32_t(y0 + r));
        sample_avx2<true>(reinterpret_cast<uint32_t*>(d), p0, q0, sc.axk.data(), sc.bxk.data(), pix,
                          int32_t(pitch / 4), total, near_half, k0, k1);
        black_span(d, 0, k0);
        black_span(d, k1, n);
      }
    }
    return;
  }
#endif
  const int64_t band = near_quarter ? kQuarterBand : kBand;
  sc.lines.resize(size_t(band * span));
  for (int64_t g0 = 0; g0 < nr; g0 += band) {
    const int64_t g1 = std::min(nr, g0 + band);
    // Per distinct row the columns [done_lo, done_hi) already sampled by the blocks of eight.
    int64_t done_lo[kQuarterBand] = {}, done_hi[kQuarterBand] = {};
#if defined(__SSE2__)
    if (near_quarter) {
      // The blocks of the band take their columns a few at a time, all blocks in turn: a column
      // reads one source row, and the blocks read neighbouring pixels of it, so a row's cache
      // lines serve the whole band at once (rows a pitch apart fall into few cache sets and
      // would not stay for a second pass).
      struct Block {
        alignas(32) uint32_t p0s[8], q0s[8];
        int64_t jlo, jhi, at;
      } blocks[kQuarterBand / 8];
      int nb = 0;
      for (int64_t b0 = g0; b0 + 8 <= g1; b0 += 8) {
        Block& k = blocks[(b0 - g0) / 8];
        k.jlo = 0;
        k.jhi = nu;
        for (int r = 0; r < 8; ++r) {
          const TurnRow& row = sc.rows[size_t(b0 + r)];
          k.p0s[r] = uint32_t(uint64_t(row.ty + UX[0] + 81920) << 9);
          k.q0s[r] = uint32_t(uint64_t(row.uy - TX[0] + 46080) << 9);
          k.jlo = std::max(k.jlo, row.j0);
          k.jhi = std::min(k.jhi, row.j1);
        }
        if (k.jhi - k.jlo < 8) k.jhi = k.jlo;
        k.at = k.jlo;
        nb = int((b0 - g0) / 8 + 1);
      }
      for (bool more = true; more;) {
        more = false;
        for (int kb = 0; kb < nb; ++kb) {
          Block& k = blocks[kb];
          if (k.jhi - k.at < 8) continue;
          const int64_t to = std::min(k.jhi, k.at + kQuarterCols);
          k.at = sample_block8_avx2(sc.lines.data() + kb * 8 * span, span, k.p0s, k.q0s, sc.ax.data(), sc.bx.data(),
                                    pix, int32_t(pitch / 4), total, k.at, to);
          more = more || k.jhi - k.at >= 8;
        }
      }
      for (int kb = 0; kb < nb; ++kb)
        for (int r = 0; r < 8; ++r) {
          done_lo[kb * 8 + r] = blocks[kb].jlo;
          done_hi[kb * 8 + r] = blocks[kb].at;
        }
    }
#endif
    auto sample_span = [&](int64_t g, int64_t a, int64_t b) {
      if (a >= b) return;
      const TurnRow& row = sc.rows[size_t(g)];
      uint32_t* line = sc.lines.data() + (g - g0) * span;
#if defined(__SSE2__)
      if (!wide) {
        sample_avx2(line, uint32_t(uint64_t(row.ty + UX[0] + 81920) << 9),
                    uint32_t(uint64_t(row.uy - TX[0] + 46080) << 9), sc.ax.data(), sc.bx.data(), pix,
                    int32_t(pitch / 4), total, near_half, a, b);
        return;
      }
#endif
      sample_plain(line, row, UX, TX, pix, pitch, a, b);
    };
    for (int64_t c0 = 0; c0 < nu; c0 += kTileCols) {
      const int64_t c1 = std::min(nu, c0 + kTileCols);
      for (int64_t g = g0; g < g1; ++g) {
        const TurnRow& row = sc.rows[size_t(g)];
        const int64_t a = std::max(c0, row.j0), b = std::min(c1, row.j1);
        const int64_t dlo = done_lo[g - g0], dhi = done_hi[g - g0];
        if (dlo >= dhi) {
          sample_span(g, a, b);
        } else {
          // What the blocks left on either side of their part.
          sample_span(g, a, std::min(b, dlo));
          sample_span(g, std::max(a, dhi), b);
        }
      }
    }
    for (int64_t g = g0; g < g1; ++g) {
      const TurnRow& row = sc.rows[size_t(g)];
      const int64_t k0 = F[row.j0], k1 = F[row.j1];
      const uint32_t* line = sc.lines.data() + (g - g0) * span;
      [[maybe_unused]] const uint8_t* like = nullptr;
      for (int64_t r = row.first; r < row.first + row.count; ++r) {
        uint8_t* d = dst->At(int32_t(x0), int32_t(y0 + r));
        if (k0 < k1) {
#if defined(__SSE2__)
          if (!wide) {
            spread_avx2(d, line, sc.slot.data(), sc.group_slot.data(), sc.group_lanes.data(), like, n, k0, k1);
            like = d;
          } else
#endif
          spread_plain(d, line, sc.slot.data(), k0, k1);
        }
        black_span(d, 0, k0);
        black_span(d, k1, n);
      }
    }
  }
}
