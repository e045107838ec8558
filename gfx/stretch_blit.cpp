// Table-driven nearest-sample scaling: the stretch blit, the zoom about the centre, the 8-bit
// and grey stretches.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/pixel_kernels.h"

#include "gfx/scale.h"

namespace {
void fill_index_table(int32_t* t, int32_t s, int64_t n, int64_t first, int64_t count) {
  const float fs = static_cast<float>(s), fn = static_cast<float>(n);
  for (int64_t i = 0; i < count; ++i) {
    // Single precision throughout: the rounding of the tables is part of the picture.
    const float q = fs * static_cast<float>(first + i);
    const float k = std::trunc(0.5f + q / fn);
    t[i] = k >= float(s - 1) ? s - 1 : static_cast<int32_t>(k);
  }
}
}  // namespace

std::vector<int32_t> BuildIndexTable(int32_t s, int64_t n, int64_t first, int64_t count) {
  std::vector<int32_t> t;
  if (s <= 0 || n <= 0 || count <= 0) return t;
  t.resize(static_cast<size_t>(count));
  fill_index_table(t.data(), s, n, first, count);
  return t;
}

namespace {
bool is32(const CBuffer* b) { return b->m_pcPix && b->m_wBytesPerPixel == 4; }

// Output positions [lo, hi) of n that land inside a target of `size` at `pos`.
void visible_range(int64_t pos, int64_t n, int64_t size, int64_t& lo, int64_t& hi) {
  lo = std::max<int64_t>(0, -pos);
  hi = std::min<int64_t>(n, size - pos);
}

// Eight neighbouring target columns and how their samples are fetched.
struct alignas(32) Group {
  int32_t offset[8];  // each sample's column from `base`
  int32_t base;       // source column of the first sample
  int32_t kind;       // 1: one 8-pixel load, 2: two loads, 3: a load per sample
};
// Reused between calls: the tables of one stretch, kept while they stay screen-sized.
struct Scratch {
  std::vector<int32_t> cols, rows;
  std::vector<uint32_t> line;
  std::vector<Group> groups;
  void trim() {
    constexpr size_t kKeep = size_t(1) << 14;
    if (cols.capacity() > kKeep) std::vector<int32_t>().swap(cols);
    if (rows.capacity() > kKeep) std::vector<int32_t>().swap(rows);
    if (line.capacity() > kKeep) std::vector<uint32_t>().swap(line);
    if (groups.capacity() > kKeep / 8) std::vector<Group>().swap(groups);
  }
};
thread_local Scratch t_scratch;

// The colour of the sample laid over the target pixel, whose alpha stays.
inline void merge_px(uint8_t* d, const uint8_t* s) {
  uint32_t v, w;
  std::memcpy(&v, s, 4);
  std::memcpy(&w, d, 4);
  w = (v & 0x00FFFFFFu) | (w & 0xFF000000u);
  std::memcpy(d, &w, 4);
}

#if defined(__SSE2__)
// The same single-precision steps as fill_index_table, eight entries at a time: each lane
// converts, multiplies, divides, adds and truncates exactly as the plain code does (IEEE
// rounding per operation, no operation fused), so the tables are the same bit for bit. The
// positions fit 32 bits: they stay below n, itself an int32 size.
__attribute__((target("avx2"))) void fill_index_table_avx2(int32_t* t, int32_t s, int64_t n, int64_t first,
                                                           int64_t count) {
  const __m256 fs = _mm256_set1_ps(static_cast<float>(s)), fn = _mm256_set1_ps(static_cast<float>(n));
  const __m256 half = _mm256_set1_ps(0.5f), top = _mm256_set1_ps(float(s - 1));
  const __m256i last = _mm256_set1_epi32(s - 1), step = _mm256_set1_epi32(8);
  __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(int32_t(first)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  int64_t i = 0;
  for (; i + 8 <= count; i += 8, pos = _mm256_add_epi32(pos, step)) {
    const __m256 q = _mm256_mul_ps(fs, _mm256_cvtepi32_ps(pos));
    const __m256 k = _mm256_round_ps(_mm256_add_ps(half, _mm256_div_ps(q, fn)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256i over = _mm256_castps_si256(_mm256_cmp_ps(k, top, _CMP_GE_OQ));
    // Below s - 1 the truncated value converts exactly; at or above it the limit is taken.
    const __m256i v = _mm256_blendv_epi8(_mm256_cvttps_epi32(_mm256_min_ps(k, top)), last, over);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), v);
  }
  if (i < count) fill_index_table(t + i, s, n, first + i, count - i);
}

// The bytes a buffer's rows span, to tell a stretch within one picture from one between two.
bool overlaps(const CBuffer* a, const CBuffer* b) {
  auto span = [](const CBuffer* c, const uint8_t*& lo, const uint8_t*& hi) {
    const uint8_t* first = c->m_pcPix;
    const uint8_t* last = c->m_pcPix + int64_t(c->Height() - 1) * c->m_nPitch;
    lo = std::min(first, last);
    hi = std::max(first, last) + int64_t(c->Width()) * 4;
  };
  const uint8_t *alo, *ahi, *blo, *bhi;
  span(a, alo, ahi);
  span(b, blo, bhi);
  return alo < bhi && blo < ahi;
}

// Eight samples of a group: the groups of an enlargement (or a reduction down to half) span
// fewer than 8 (16) source columns, so one (two) plain loads and a lane permute fetch them.
__attribute__((target("avx2"))) inline __m256i sample8(const uint8_t* srow, const Group& g) {
  const __m256i off = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.offset));
  const uint8_t* p = srow + int64_t(g.base) * 4;
  if (g.kind == 1) return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), off);
  if (g.kind == 2) {
    const __m256i a = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), off);
    const __m256i b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), off);
    return _mm256_blendv_epi8(a, b, _mm256_cmpgt_epi32(off, _mm256_set1_epi32(7)));
  }
  // Wider spans: single loads, which beat the gather instruction on the processors that run us.
  uint32_t v[8];
  for (int k = 0; k < 8; ++k) std::memcpy(&v[k], p + int64_t(g.offset[k]) * 4, 4);
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
}

// One target row from one source row: the samples' colour over the target's (Blend: weighted by
// the sample's alpha, as blend_row does), the target's alpha kept.
template <bool Blend>
__attribute__((target("avx2"))) void sample_row_avx2(uint8_t* d, const uint8_t* srow, const Group* groups,
                                                     int64_t ngroups, uint32_t* keep) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i cl = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
  const __m256i am = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (int64_t g = 0; g < ngroups; ++g, d += 32) {
    const __m256i sv = sample8(srow, groups[g]);
    if (keep) _mm256_storeu_si256(reinterpret_cast<__m256i*>(keep + 8 * g), sv);
    const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    __m256i r = sv;
    if constexpr (Blend) {
      using pix::Formula, pix::Weight, pix::AlphaOut;
      const __m256i lo = pix::blend4x<Formula::Plain, Weight::SrcAlpha, AlphaOut::KeepBase, false>(
          _mm256_unpacklo_epi8(bv, z), _mm256_unpacklo_epi8(sv, z), z, cl);
      const __m256i hi = pix::blend4x<Formula::Plain, Weight::SrcAlpha, AlphaOut::KeepBase, false>(
          _mm256_unpackhi_epi8(bv, z), _mm256_unpackhi_epi8(sv, z), z, cl);
      r = _mm256_packus_epi16(lo, hi);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_blendv_epi8(r, bv, am));
  }
}

// A target row whose source row is the one of the row above: that row's colour, this row's alpha.
__attribute__((target("avx2"))) void merge_row_avx2(uint8_t* d, const uint8_t* above, int64_t n) {
  const __m256i am = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
  int64_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(above + j * 4));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + j * 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j * 4), _mm256_blendv_epi8(s, b, am));
  }
  for (; j < n; ++j) merge_px(d + j * 4, above + j * 4);
}

// The stretch with the samples taken straight into the target rows, eight at a time.
void stretch_avx2(CBuffer* dst, int64_t tx, int64_t ty0, const CBuffer* src, int64_t sx, int64_t sy,
                  const int32_t* cols, int64_t n, const int32_t* rows, int64_t nrows, bool alpha) {
  Scratch& sc = t_scratch;
  const int64_t ngroups = n / 8;
  const int64_t SW = src->Width();
  sc.groups.resize(size_t(ngroups));
  for (int64_t g = 0; g < ngroups; ++g) {
    Group& q = sc.groups[size_t(g)];
    const int32_t* c = cols + 8 * g;
    q.base = int32_t(sx + c[0]);
    for (int k = 0; k < 8; ++k) q.offset[k] = c[k] - c[0];
    const int32_t span = q.offset[7];
    q.kind = span < 8 && q.base + 8 <= SW ? 1 : span < 16 && q.base + 16 <= SW ? 2 : 3;
  }
  const int64_t pitch = src->m_nPitch;
  int64_t last = -1;  // the source row of the previous target row, when it was drawn
  int64_t kept = -1;  // the source row whose samples the line holds
  if (alpha) sc.line.resize(size_t(n));
  for (int64_t i = 0; i < nrows; ++i) {
    const int64_t ys = sy + rows[i];
    if (ys < 0 || ys >= src->Height()) {
      last = -1;
      continue;
    }
    uint8_t* d = dst->At(int32_t(tx), int32_t(ty0 + i));
    if (!alpha && ys == last) {
      merge_row_avx2(d, dst->At(int32_t(tx), int32_t(ty0 + i - 1)), n);
      continue;
    }
    if (alpha && ys == kept) {
      pix::blend_row<pix::Formula::Plain, pix::Weight::SrcAlpha, pix::AlphaOut::KeepBase>(
          d, d, reinterpret_cast<const uint8_t*>(sc.line.data()), n, 0);
      continue;
    }
    const uint8_t* srow = src->m_pcPix + ys * pitch;
    if (alpha) {
      // The samples are kept for the next rows when they sample the same source row.
      const bool again = i + 1 < nrows && rows[i + 1] == rows[i];
      uint32_t* keep = again ? sc.line.data() : nullptr;
      sample_row_avx2<true>(d, srow, sc.groups.data(), ngroups, keep);
      const uint8_t* s = srow + sx * 4;
      for (int64_t j = ngroups * 8; j < n; ++j) {
        if (keep) std::memcpy(keep + j, s + int64_t(cols[j]) * 4, 4);
        pix::blend_px<pix::Formula::Plain, pix::Weight::SrcAlpha, pix::AlphaOut::KeepBase>(
            d + j * 4, d + j * 4, s + int64_t(cols[j]) * 4, 0);
      }
      kept = again ? ys : -1;
    } else {
      sample_row_avx2<false>(d, srow, sc.groups.data(), ngroups, nullptr);
      const uint8_t* s = srow + sx * 4;
      for (int64_t j = ngroups * 8; j < n; ++j) merge_px(d + j * 4, s + int64_t(cols[j]) * 4);
    }
    last = ys;
  }
}
#endif
}  // namespace

void BufStretchBlit(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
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
  Scratch& sc = t_scratch;
  std::vector<int32_t>& cols = sc.cols;
  std::vector<int32_t>& rows = sc.rows;
  cols.resize(size_t(x1 - x0));
  rows.resize(size_t(y1 - y0));
#if defined(__SSE2__)
  if (pix::has_avx2()) {
    fill_index_table_avx2(cols.data(), sw, nw, x0, x1 - x0);
    fill_index_table_avx2(rows.data(), sh, nh, y0, y1 - y0);
  } else
#endif
  {
    fill_index_table(cols.data(), sw, nw, x0, x1 - x0);
    fill_index_table(rows.data(), sh, nh, y0, y1 - y0);
  }
  // Samples outside the source leave the target as it is; the table rises, so the columns that
  // sample inside form one run.
  int64_t j0 = 0, j1 = int64_t(cols.size());
  while (j0 < j1 && int64_t(sx) + cols[size_t(j0)] < 0) ++j0;
  while (j1 > j0 && int64_t(sx) + cols[size_t(j1 - 1)] >= src->Width()) --j1;
  if (j1 <= j0) return;
  const int64_t n = j1 - j0;
#if defined(__SSE2__)
  // Within one picture a target row may be a row still to be sampled: there the whole source
  // row is read before the target row is written.
  if (pix::has_avx2() && !overlaps(dst, src)) {
    stretch_avx2(dst, dx + x0 + j0, dy + y0, src, sx, sy, cols.data() + j0, n, rows.data(), y1 - y0, alpha_flag != 0);
    sc.trim();
    return;
  }
#endif
  // Each source row is sampled once into a line and the line laid on every target row it
  // covers.
  std::vector<uint32_t>& line = sc.line;
  line.resize(static_cast<size_t>(n));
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
    const uint8_t* s = reinterpret_cast<const uint8_t*>(line.data());
    if (alpha_flag) {
      pix::blend_row<pix::Formula::Plain, pix::Weight::SrcAlpha, pix::AlphaOut::KeepBase>(d, d, s, n, 0);
    } else {
      for (int64_t j = 0; j < n; ++j) merge_px(d + j * 4, s + j * 4);
    }
  }
  sc.trim();
}

void BufZoomDispatch(CBuffer* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                     const CBuffer* src, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     int fast_path) {
  if (fast_path && dw > 0 && dh > 0) {
    if (int64_t(sw) == 2 * int64_t(dw) && int64_t(sh) == 2 * int64_t(dh))
      return BufShrink2(dst, dx, dy, dw, dh, src, sx, sy);
    if (int64_t(sw) == 4 * int64_t(dw) && int64_t(sh) == 4 * int64_t(dh))
      return BufShrink4(dst, dx, dy, dw, dh, src, sx, sy);
  }
  BufStretchBlit(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 0);
}

namespace {
// The target rectangle and source crop of a zoom by z about (640, 360).
void zoom_rects(const CBuffer* src, double z, ZoomRect& t, ZoomRect& c) {
  const int32_t W = src->Width(), H = src->Height();
  t = c = ZoomRect{0, 0, W, H};
  if (z > 1) {
    c.w = static_cast<int32_t>(W / z);
    c.h = static_cast<int32_t>(H / z);
  } else if (z < 1) {
    t.w = static_cast<int32_t>(std::clamp(z * W, -2.0e9, 2.0e9));
    t.h = static_cast<int32_t>(std::clamp(z * H, -2.0e9, 2.0e9));
  }
  t.x = 640 - (t.w >> 1);
  t.y = 360 - (t.h >> 1);
  c.x = 640 - (c.w >> 1);
  c.y = 360 - (c.h >> 1);
}
}  // namespace

void BufZoomCentre(const CBuffer* src, CBuffer* dst, double z, ZoomRect* out, int draw_flag) {
  ZoomRect t, c;
  zoom_rects(src, z, t, c);
  if (z < 1 && out) *out = t;
  if (z != 0 && draw_flag == 1) BufZoomDispatch(dst, t.x, t.y, t.w, t.h, src, c.x, c.y, c.w, c.h, 0);
}

void BufRotateZoomCentre(CBuffer* dst, const CBuffer* src, double z, double degrees) {
  ZoomRect t, c;
  zoom_rects(src, z, t, c);
  BufRotateZoom(dst, t.x, t.y, t.w, t.h, src, c.x, c.y, c.w, c.h, degrees);
}

void BufStretch8(CBuffer* dst, int32_t dw, int32_t dh, const CBuffer* src, int32_t sw, int32_t sh) {
  if (!dst->m_pcPix || !src->m_pcPix || dst->m_wBytesPerPixel != 1 || src->m_wBytesPerPixel != 1) return;
  const int32_t w = std::min(std::max(dw, 0), dst->Width()), h = std::min(std::max(dh, 0), dst->Height());
  sw = std::min(sw, src->Width());
  sh = std::min(sh, src->Height());
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, w, 0, w);
  std::vector<int32_t> rows = BuildIndexTable(sh, h, 0, h);
  const int32_t H = src->Height();
  for (int32_t i = 0; i < h; ++i) {
    const uint8_t* s = src->m_pcPix + int64_t(H - 1 - rows[size_t(i)]) * src->m_nPitch;
    uint8_t* d = dst->m_pcPix + int64_t(i) * dst->m_nPitch;
    for (int32_t j = 0; j < w; ++j) d[j] = s[cols[size_t(j)]];
  }
}

void BufStretchGrey(int32_t y0, CBuffer* dst, int32_t w, int32_t h, const CBuffer* src,
                    int32_t sw, int32_t sh, float f) {
  if (!is32(dst) || !src->m_pcPix || src->m_wBytesPerPixel != 1) return;
  f = std::clamp(f, 0.0f, 1.0f);
  sw = std::min(sw, src->Width());
  sh = std::min(sh, src->Height());
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const int64_t ow = std::min<int64_t>(w, dst->Width());
  int64_t i0, i1;
  visible_range(y0, h, dst->Height(), i0, i1);
  if (ow <= 0 || i1 <= i0) return;
  std::vector<int32_t> cols = BuildIndexTable(sw, w, 0, ow);
  std::vector<int32_t> rows = BuildIndexTable(sh, h, i0, i1 - i0);
  for (int64_t i = i0; i < i1; ++i) {
    const uint8_t* s = src->m_pcPix + int64_t(rows[size_t(i - i0)]) * src->m_nPitch;
    uint8_t* d = dst->At(0, int32_t(y0 + i));
    for (int64_t j = 0; j < ow; ++j, d += 4) {
      const uint8_t v = static_cast<uint8_t>(f * static_cast<float>(s[cols[size_t(j)]]));
      d[0] = d[1] = d[2] = v;
      d[3] = v ? 255 : 0;
    }
  }
}
