// The random smears: runs of random length across or down the picture, each of its average colour.
#include <array>
#include <bit>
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

using trans::add_row16;
using trans::add_row32;
using trans::clamp_progress;
using trans::Divider;
using trans::min32;
using trans::pack_bgr;
using trans::usable32;

namespace {
// Progress is limited to 0..1, so no run is longer than 256 + 16 pixels.
constexpr int32_t kMaxRun = 272;

int32_t smear_run_limit(float x) { return static_cast<int32_t>(clamp_progress(x) * 256.0f + 16.0f); }

// Dividers of every run length, made once.
const Divider* run_dividers() {
  static const std::array<Divider, kMaxRun + 1> t = [] {
    std::array<Divider, kMaxRun + 1> d{};
    for (int32_t n = 1; n <= kMaxRun; ++n) d[size_t(n)] = Divider(uint32_t(n));
    return d;
  }();
  return t.data();
}

// The run lengths, drawn from the engine's generator with its state held in a register; the
// state goes back when the smear is done, as after as many EngineRand calls.
class RunDraw {
 public:
  explicit RunDraw(int32_t a) : m_state(EngineRandState()), m_a(uint32_t(a)), m_byA(uint32_t(a)) {}
  ~RunDraw() { EngineSetRandState(m_state); }
  RunDraw(const RunDraw&) = delete;
  RunDraw& operator=(const RunDraw&) = delete;
  // (rand % a) + 1: the quotient by a multiply, exact for 15-bit values.
  int32_t next() {
    m_state = NextRandState(m_state);
    const uint32_t r = uint32_t(RandValue(m_state));
    return int32_t(r - m_byA(r) * m_a) + 1;
  }

 private:
  uint32_t m_state;
  uint32_t m_a;
  Divider m_byA;
};

// The average B, G, R of pixels [pos, pos + len) of a row, alpha 0.
uint32_t run_average(const uint8_t* row, int32_t pos, int32_t len, const Divider& n) {
  const uint8_t* s = row + 4 * size_t(pos);
  uint32_t sum[4] = {0, 0, 0, 0};
  int32_t i = 0;
#if defined(__SSE2__)
  // Each 16-bit lane gathers at most half the run plus two pixels: below 2^16.
  const __m128i z = _mm_setzero_si128();
  __m128i acc = z;
  for (; i + 4 <= len; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
    acc = _mm_add_epi16(acc, _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z)));
  }
  const int32_t tail = len - i;
  if (tail > 0 && pos + len >= 4) {
    // The last four pixels of the row so far, those before the tail masked off.
    alignas(16) static const uint32_t kKeep[4][4] = {
        {0, 0, 0, 0}, {0, 0, 0, ~0u}, {0, 0, ~0u, ~0u}, {0, ~0u, ~0u, ~0u}};
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * (len - 4))),
                                    _mm_load_si128(reinterpret_cast<const __m128i*>(kKeep[tail])));
    acc = _mm_add_epi16(acc, _mm_add_epi16(_mm_unpacklo_epi8(v, z), _mm_unpackhi_epi8(v, z)));
    i = len;
  }
  const __m128i wide = _mm_add_epi32(_mm_unpacklo_epi16(acc, z), _mm_unpackhi_epi16(acc, z));
  sum[0] = uint32_t(_mm_cvtsi128_si32(wide));
  sum[1] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(wide, 4)));
  sum[2] = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(wide, 8)));
#endif
  for (; i < len; ++i)
    for (int c = 0; c < 3; ++c) sum[c] += s[4 * i + c];
  return pack_bgr(n(sum[0]), n(sum[1]), n(sum[2]));
}

// Pixels [pos, pos + len) of a row become v; nothing outside them is written, so that a target
// that is also the source reads as the plain form does.
void fill_run(uint8_t* row, int32_t pos, int32_t len, uint32_t v) {
  uint8_t* d = row + 4 * size_t(pos);
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(int32_t(v));
  for (; i + 4 <= len; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), vv);
  if (i < len && len >= 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * (len - 4)), vv);
    return;
  }
#endif
  for (; i < len; ++i) std::memcpy(d + 4 * i, &v, 4);
}

// Columns per strip: a multiple of 64, one word of run-end bits per 64 columns.
constexpr int32_t kStripColumns = 1280;

#if defined(__SSE2__)
// The row adders of the shared sums, four pixels (sixteen 16-bit sums) per step.
__attribute__((target("avx2"))) void add_row16_avx2(uint16_t* acc, const uint8_t* s, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i)));
    __m256i* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi16(_mm256_loadu_si256(a), v));
  }
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] = uint16_t(acc[k] + s[k]);
}

__attribute__((target("avx2"))) void add_row32_avx2(uint32_t* acc, const uint8_t* s, int32_t n) {
  int32_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + 4 * i)));
    __m256i* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), v));
  }
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] += s[k];
}
#endif

template <typename T>
using RowAdder = void (*)(T*, const uint8_t*, int32_t);

RowAdder<uint16_t> row_adder16() {
#if defined(__SSE2__)
  if (pix::has_avx2()) return add_row16_avx2;
#endif
  return add_row16;
}

RowAdder<uint32_t> row_adder32() {
#if defined(__SSE2__)
  if (pix::has_avx2()) return add_row32_avx2;
#endif
  return add_row32;
}

// Reused between frames: the run ends of every column as bits (row-major, a word per 64
// columns), where each column's runs start in the list of run values, those values, and the
// per-column state of one strip.
template <typename T>
struct StripState {
  std::vector<T> acc, prev;
  std::vector<int32_t> last_end;
  std::vector<uint32_t> next_value, cur;
  void reset(int32_t sw) {
    acc.assign(size_t(sw) * 4, 0);
    prev.assign(size_t(sw) * 4, 0);
    last_end.assign(size_t(sw), -1);
    next_value.resize(size_t(sw));
    cur.resize(size_t(sw));
  }
};

struct ColumnRuns {
  std::vector<uint64_t> ends;
  std::vector<uint32_t> first;
  std::vector<uint32_t> value;
  StripState<uint16_t> s16;
  StripState<uint32_t> s32;
};

ColumnRuns& column_runs() {
  static thread_local ColumnRuns r;
  return r;
}

// Draws the runs of every column, column by column from the top.
void draw_column_runs(ColumnRuns& r, int32_t w, int32_t h, int32_t a) {
  const size_t words = size_t(w + 63) / 64;
  r.ends.assign(words * size_t(h), 0);
  r.first.resize(size_t(w) + 1);
  RunDraw draw(a);
  uint32_t runs = 0;
  for (int32_t c = 0; c < w; ++c) {
    r.first[size_t(c)] = runs;
    uint64_t* col = r.ends.data() + size_t(c) / 64;
    const uint64_t bit = uint64_t(1) << (c % 64);
    for (int32_t pos = 0; pos < h; ++runs) {
      pos = min32(pos + draw.next(), h);
      col[size_t(pos - 1) * words] |= bit;
    }
  }
  r.first[size_t(w)] = runs;
  r.value.resize(runs);
}

// One strip of columns [c0, c0 + sw): the running sums of each column go down the source (T
// wraps; the difference of two sums is exact while a run's true sum fits in T), each run's
// value is taken where it ends, and then the target rows are written from the top, a run's
// value taking over its column where the run before it ended.
template <typename T>
void smear_strip(const CBuffer* source, CBuffer* target, ColumnRuns& r, StripState<T>& st, RowAdder<T> add_row,
                 int32_t c0, int32_t sw, int32_t w, int32_t h) {
  const size_t words = size_t(w + 63) / 64;
  const int32_t strip_words = (sw + 63) / 64;
  const Divider* div = run_dividers();
  st.reset(sw);
  T* acc = st.acc.data();
  T* prev = st.prev.data();
  int32_t* last_end = st.last_end.data();
  uint32_t* next_value = st.next_value.data();
  uint32_t* cur = st.cur.data();
  uint32_t* value = r.value.data();
  for (int32_t j = 0; j < sw; ++j) next_value[j] = r.first[size_t(c0 + j)];
  const uint64_t* ends = r.ends.data() + c0 / 64;
  for (int32_t y = 0; y < h; ++y) {
    add_row(acc, source->At(c0, y), sw);
    const uint64_t* row_ends = ends + size_t(y) * words;
    for (int32_t k = 0; k < strip_words; ++k)
      for (uint64_t m = row_ends[k]; m != 0; m &= m - 1) {
        const int32_t j = k * 64 + std::countr_zero(m);
        const T* s = acc + 4 * j;
        T* p = prev + 4 * j;
        const Divider& n = div[y - last_end[j]];
        last_end[j] = y;
        value[next_value[j]++] = pack_bgr(n(T(s[0] - p[0])), n(T(s[1] - p[1])), n(T(s[2] - p[2])));
        p[0] = s[0];
        p[1] = s[1];
        p[2] = s[2];
      }
  }
  for (int32_t j = 0; j < sw; ++j) {
    next_value[j] = r.first[size_t(c0 + j)];
    cur[j] = value[next_value[j]++];
  }
  std::memcpy(target->At(c0, 0), cur, size_t(sw) * 4);
  for (int32_t y = 1; y < h; ++y) {
    const uint64_t* row_ends = ends + size_t(y - 1) * words;
    for (int32_t k = 0; k < strip_words; ++k)
      for (uint64_t m = row_ends[k]; m != 0; m &= m - 1) {
        const int32_t j = k * 64 + std::countr_zero(m);
        cur[j] = value[next_value[j]++];
      }
    std::memcpy(target->At(c0, y), cur, size_t(sw) * 4);
  }
}
}  // namespace

void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const Divider* div = run_dividers();
  RunDraw draw(a);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = source->At(0, y);
    uint8_t* d = target->At(0, y);
    for (int32_t pos = 0; pos < w;) {
      const int32_t len = min32(draw.next(), w - pos);
      fill_run(d, pos, len, run_average(s, pos, len, div[len]));
      pos += len;
    }
  }
}

void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  ColumnRuns& r = column_runs();
  draw_column_runs(r, w, h, a);
  // Runs of at most 257 pixels keep their sums below 2^16.
  for (int32_t c0 = 0; c0 < w; c0 += kStripColumns) {
    const int32_t sw = min32(kStripColumns, w - c0);
    if (a <= 257)
      smear_strip(source, target, r, r.s16, row_adder16(), c0, sw, w, h);
    else
      smear_strip(source, target, r, r.s32, row_adder32(), c0, sw, w, h);
  }
}
