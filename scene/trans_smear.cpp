// The random smears: runs of random length across or down the picture, each of its average colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/buffer.h"
#include "gfx/pixel_kernels.h"
#include "scene/random.h"
#include "scene/trans_common.h"
#include "scene/trans_primitives.h"
#include "scene/trans_sums.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using trans::clamp_progress;
using trans::min32;
using trans::usable32;
using trans::add_row16;
using trans::add_row32;
using trans::Divider;
using trans::dividers;
using trans::pack_bgr;

namespace {
// The average B, G, R of `count` neighbouring pixels, alpha 0.
uint32_t average_run(const uint8_t* s, int32_t count, const Divider& div) {
  uint32_t sum[4] = {0, 0, 0, 0};
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_setzero_si128();
  __m128i acc = z;
  for (; i + 4 <= count; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    const __m128i pair = _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z));
    acc = _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(pair, z), _mm_unpackhi_epi16(pair, z)));
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(sum), acc);
#endif
  for (; i < count; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += s[4 * i + c];
  return pack_bgr(div(sum[0]), div(sum[1]), div(sum[2]));
}

void fill_run(uint8_t* d, int32_t count, uint32_t v) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(int32_t(v));
  for (; i + 4 <= count; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), vv);
#endif
  for (; i < count; ++i) std::memcpy(d + 4 * i, &v, 4);
}

int32_t smear_run_limit(float x) { return static_cast<int32_t>(clamp_progress(x) * 256.0f + 16.0f); }


// Index lists of runs grouped by a row (counting sort): list of row r is [first[r], first[r + 1]).
struct RowBuckets {
  std::vector<int32_t> first, items;
  void build(const std::vector<int32_t>& row_of, int32_t rows) {
    first.assign(size_t(rows) + 1, 0);
    for (int32_t r : row_of) ++first[size_t(r) + 1];
    for (int32_t r = 0; r < rows; ++r) first[size_t(r) + 1] += first[size_t(r)];
    items.resize(row_of.size());
    std::vector<int32_t> at(first.begin(), first.end() - 1);
    for (size_t i = 0; i < row_of.size(); ++i) items[size_t(at[size_t(row_of[i])]++)] = int32_t(i);
  }
};
}  // namespace

void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const std::vector<Divider> div = dividers(a);
  const Divider by_a{uint32_t(a)};
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->At(0, y);
    uint8_t* d = target->At(0, y);
    for (int32_t pos = 0; pos < w;) {
      const uint32_t r = uint32_t(EngineRand());
      const int32_t len = min32(int32_t(r - by_a(r) * uint32_t(a)) + 1, w - pos);
      fill_run(d + 4 * pos, len, average_run(s + 4 * pos, len, div[size_t(len)]));
      pos += len;
    }
  }
}

void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  // The runs are drawn column by column from the top, as the sequence is consumed; the pictures
  // are then walked row by row, which the caches prefer to columns.
  const std::vector<Divider> div = dividers(a);
  const Divider by_a{uint32_t(a)};
  std::vector<int32_t> col, start, last;
  const size_t expected = size_t(w) * (size_t(h) * 2 / size_t(a + 1) + 2);
  col.reserve(expected);
  start.reserve(expected);
  last.reserve(expected);
  for (int32_t c = 0; c < w; ++c)
    for (int32_t pos = 0; pos < h;) {
      const uint32_t r = uint32_t(EngineRand());
      const int32_t len = min32(int32_t(r - by_a(r) * uint32_t(a)) + 1, h - pos);
      col.push_back(c);
      start.push_back(pos);
      last.push_back(pos + len - 1);
      pos += len;
    }
  RowBuckets ends, starts;
  ends.build(last, h);
  starts.build(start, h);
  std::vector<uint32_t> value(col.size());
  // Runs of at most 257 pixels keep their sums below 2^16.
  auto sum_runs = [&](auto* sums, auto add_row) {
    for (int32_t y = 0; y < h; ++y) {
      add_row(sums, source->At(0, y), w);
      for (int32_t k = ends.first[size_t(y)]; k < ends.first[size_t(y) + 1]; ++k) {
        const int32_t run = ends.items[size_t(k)];
        auto* sum = sums + size_t(col[size_t(run)]) * 4;
        const Divider& n = div[size_t(last[size_t(run)] - start[size_t(run)] + 1)];
        value[size_t(run)] = pack_bgr(n(sum[0]), n(sum[1]), n(sum[2]));
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
      }
    }
  };
  if (a <= 257) {
    std::vector<uint16_t> sums(size_t(w) * 4 + 16, 0);
    sum_runs(sums.data(), add_row16);
  } else {
    std::vector<uint32_t> sums(size_t(w) * 4 + 16, 0u);
    sum_runs(sums.data(), add_row32);
  }
  std::vector<uint32_t> row(static_cast<size_t>(w));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t k = starts.first[size_t(y)]; k < starts.first[size_t(y) + 1]; ++k) {
      const int32_t run = starts.items[size_t(k)];
      row[size_t(col[size_t(run)])] = value[size_t(run)];
    }
    std::memcpy(target->At(0, y), row.data(), size_t(w) * 4);
  }
}
