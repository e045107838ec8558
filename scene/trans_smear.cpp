// The random smears: runs of random length across or down the picture, each of its average colour.
#include <array>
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
// state goes back when the smear is done, as after as many EngineRand calls. next_paired makes
// its draws two at a time from one state, so that a loop of nothing but draws waits for one
// step of the sequence in two; the two kinds are not mixed.
class RunDraw {
 public:
  explicit RunDraw(int32_t a) : m_state(EngineRandState()), m_a(uint32_t(a)), m_byA(uint32_t(a)) {}
  ~RunDraw() { EngineSetRandState(m_spare ? m_first : m_state); }
  RunDraw(const RunDraw&) = delete;
  RunDraw& operator=(const RunDraw&) = delete;
  int32_t next() {
    m_state = NextRandState(m_state);
    return length(m_state);
  }
  int32_t next_paired() {
    if (m_spare) {
      m_spare = false;
      return length(m_state);
    }
    m_first = NextRandState(m_state);
    m_state = m_state * kA2 + kC2;
    m_spare = true;
    return length(m_first);
  }

 private:
  // Two steps of the sequence at once; the 32-bit products wrap by definition.
  static constexpr uint32_t kA2 = 214013u * 214013u;
  static constexpr uint32_t kC2 = 214013u * 2531011u + 2531011u;
  static_assert(NextRandState(NextRandState(12345u)) == 12345u * kA2 + kC2);

  // (rand % a) + 1: the quotient by a multiply, exact for 15-bit values.
  int32_t length(uint32_t state) const {
    const uint32_t r = uint32_t(RandValue(state));
    return int32_t(r - m_byA(r) * m_a) + 1;
  }

  uint32_t m_state;
  uint32_t m_first = 0;
  bool m_spare = false;
  uint32_t m_a;
  Divider m_byA;
};

#if defined(__SSE2__)
// The sequence's multiplier and increment over k steps, k = 0 .. 64.
struct RandJump {
  uint32_t mul[65];
  uint32_t add[65];
};
constexpr RandJump make_rand_jump() {
  RandJump j{};
  j.mul[0] = 1;
  j.add[0] = 0;
  for (int k = 1; k <= 64; ++k) {
    j.mul[k] = j.mul[k - 1] * 214013u;
    j.add[k] = j.add[k - 1] * 214013u + 2531011u;
  }
  return j;
}
constexpr RandJump kRandJump = make_rand_jump();
static_assert(kRandJump.mul[2] * 7u + kRandJump.add[2] == NextRandState(NextRandState(7u)));

// 64 run lengths (rand % a) + 1 from the states after base, eight at a time. The remainder by a
// float multiply: (r + 1/2) / a stands at least 1 / 2a from an integer, and for r < 2^15,
// a >= 16 the float error stays below 2^-12.
__attribute__((target("avx2"))) void fill_lengths_avx2(uint32_t base, int32_t a, float recip, int32_t* out) {
  const __m256i b = _mm256_set1_epi32(int32_t(base));
  __m256i st = _mm256_add_epi32(
      _mm256_mullo_epi32(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kRandJump.mul + 1))),
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kRandJump.add + 1)));
  const __m256i mul8 = _mm256_set1_epi32(int32_t(kRandJump.mul[8])), add8 = _mm256_set1_epi32(int32_t(kRandJump.add[8]));
  const __m256i mask = _mm256_set1_epi32(0x7FFF), av = _mm256_set1_epi32(a), one = _mm256_set1_epi32(1);
  const __m256 rv = _mm256_set1_ps(recip), half = _mm256_set1_ps(0.5f);
  for (int32_t k = 0; k < 64; k += 8) {
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(st, 16), mask);
    const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(r), half), rv));
    const __m256i len = _mm256_add_epi32(_mm256_sub_epi32(r, _mm256_mullo_epi32(q, av)), one);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), len);
    st = _mm256_add_epi32(_mm256_mullo_epi32(st, mul8), add8);
  }
}

// The run lengths drawn 64 ahead; the state goes back as after the draws handed out.
class RunLengthBlocks {
 public:
  explicit RunLengthBlocks(int32_t a) : m_base(EngineRandState()), m_a(a), m_recip(1.0f / float(a)) {}
  ~RunLengthBlocks() {
    EngineSetRandState(m_have ? kRandJump.mul[m_next] * m_base + kRandJump.add[m_next] : m_base);
  }
  RunLengthBlocks(const RunLengthBlocks&) = delete;
  RunLengthBlocks& operator=(const RunLengthBlocks&) = delete;
  int32_t next() {
    if (m_next == 64) refill();
    return m_len[m_next++];
  }

 private:
  void refill() {
    if (m_have) m_base = kRandJump.mul[64] * m_base + kRandJump.add[64];
    fill_lengths_avx2(m_base, m_a, m_recip, m_len);
    m_have = true;
    m_next = 0;
  }

  uint32_t m_base;  // the state before the block's first draw
  int32_t m_a;
  float m_recip;
  bool m_have = false;
  int32_t m_next = 64;
  int32_t m_len[64];
};
#endif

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

// Stores from d across the longest run there can be, spilling into the runs after it, which
// overwrite what spilled: the same count for every run, so that no branch guesses wrong.
void fill_spill(uint8_t* d, int32_t quads, uint32_t v) {
#if defined(__SSE2__)
  const __m128i vv = _mm_set1_epi32(int32_t(v));
  for (int32_t i = 0; i < quads; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * i), vv);
#else
  for (int32_t i = 0; i < 4 * quads; ++i) std::memcpy(d + 4 * i, &v, 4);
#endif
}

// One row of runs, drawn left to right. A run may spill when the target is not the source and
// the longest run from its start stays inside the row.
void smear_row(uint8_t* d, const uint8_t* s, int32_t w, RunDraw& draw, int32_t a, bool spill, const Divider* div) {
  const int32_t quads = (a + 3) / 4;
  const int32_t spill_end = spill ? w - 4 * quads : -1;
  for (int32_t pos = 0; pos < w;) {
    const int32_t len = min32(draw.next(), w - pos);
    const uint32_t v = run_average(s, pos, len, div[len]);
    if (pos <= spill_end)
      fill_spill(d + 4 * size_t(pos), quads, v);
    else
      fill_run(d, pos, len, v);
    pos += len;
  }
}

#if defined(__SSE2__)
// With AVX2 a run's sums are the difference of two prefix sums of the row, each of them a
// running sum of whole 8-pixel steps plus the masked step it ends in: no loop per run.
// The sums are kept in sixteen 16-bit lanes, two pixels of every step in each; they wrap over
// the row, but a run has at most 2 * 35 pixels in any lane, so its differences are exact.
__attribute__((target("avx2"))) inline __m256i widen_add(__m256i v) {
  const __m256i z = _mm256_setzero_si256();
  return _mm256_add_epi16(_mm256_unpacklo_epi8(v, z), _mm256_unpackhi_epi8(v, z));
}

// The sums of pixels [0, b) of a row whose step sums are steps[] and whose last, partial step
// (zero-padded) is tail.
__attribute__((target("avx2"))) inline __m256i row_prefix(const uint8_t* s, const uint8_t* tail, const uint8_t* steps,
                                                          int32_t full, int32_t b) {
  alignas(32) static const int32_t kFirst[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  const int32_t k = b >> 3;
  const uint8_t* c = k < full ? s + 32 * size_t(k) : tail;
  const __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFirst + 8 - (b & 7)));
  const __m256i v = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), keep);
  return _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(steps + 32 * size_t(k))), widen_add(v));
}

__attribute__((target("avx2"))) void fill_spill_avx2(uint8_t* d, int32_t octets, uint32_t v) {
  const __m256i vv = _mm256_set1_epi32(int32_t(v));
  for (int32_t i = 0; i < octets; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * i), vv);
}

// steps has room for w / 8 + 1 sums.
__attribute__((target("avx2"))) void smear_row_avx2(uint8_t* d, const uint8_t* s, int32_t w, RunLengthBlocks& draw,
                                                    int32_t a, bool spill, const Divider* div, uint8_t* steps) {
  const int32_t full = w / 8;
  alignas(32) uint8_t tail[32] = {};
  std::memcpy(tail, s + 32 * size_t(full), size_t(w % 8) * 4);
  __m256i run = _mm256_setzero_si256();
  for (int32_t k = 0; k < full; ++k) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps + 32 * size_t(k)), run);
    run = _mm256_add_epi16(run, widen_add(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * size_t(k)))));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(steps + 32 * size_t(full)), run);
  const int32_t octets = (a + 7) / 8;
  const int32_t spill_end = spill ? w - 8 * octets : -1;
  const __m256i z = _mm256_setzero_si256();
  __m256i at_start = z;
  for (int32_t pos = 0; pos < w;) {
    const int32_t len = min32(draw.next(), w - pos);
    const __m256i at_end = row_prefix(s, tail, steps, full, pos + len);
    const __m256i sums = _mm256_sub_epi16(at_end, at_start);
    at_start = at_end;
    const __m256i wide = _mm256_add_epi32(_mm256_unpacklo_epi16(sums, z), _mm256_unpackhi_epi16(sums, z));
    const __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
    const Divider& n = div[len];
    const uint32_t v = pack_bgr(n(uint32_t(_mm_cvtsi128_si32(sum))), n(uint32_t(_mm_extract_epi32(sum, 1))),
                                n(uint32_t(_mm_extract_epi32(sum, 2))));
    if (pos <= spill_end)
      fill_spill_avx2(d + 4 * size_t(pos), octets, v);
    else
      fill_run(d, pos, len, v);
    pos += len;
  }
}
#endif

// Whether two pictures share any bytes.
bool share_bytes(const CBuffer* a, const CBuffer* b) {
  const auto span = [](const CBuffer* p, uintptr_t& lo, uintptr_t& hi) {
    lo = reinterpret_cast<uintptr_t>(p->At(0, 0));
    hi = reinterpret_cast<uintptr_t>(p->At(0, p->Height() - 1)) + size_t(p->Width()) * 4;
  };
  uintptr_t a0, a1, b0, b1;
  span(a, a0, a1);
  span(b, b0, b1);
  return a0 < b1 && b0 < a1;
}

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
// Two rows at once, so that the sums are read and written once for both.
__attribute__((target("avx2"))) void add_pair16_avx2(uint16_t* acc, const uint8_t* s0, const uint8_t* s1, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i v0 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + 4 * i)));
    const __m256i v1 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 4 * i)));
    __m256i* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi16(_mm256_loadu_si256(a), _mm256_add_epi16(v0, v1)));
  }
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] = uint16_t(acc[k] + s0[k] + s1[k]);
}

__attribute__((target("avx2"))) void add_pair32_avx2(uint32_t* acc, const uint8_t* s0, const uint8_t* s1, int32_t n) {
  int32_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m256i v0 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0 + 4 * i)));
    const __m256i v1 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1 + 4 * i)));
    __m256i* a = reinterpret_cast<__m256i*>(acc + 4 * i);
    _mm256_storeu_si256(a, _mm256_add_epi32(_mm256_loadu_si256(a), _mm256_add_epi32(v0, v1)));
  }
  for (int32_t k = 4 * i; k < 4 * n; ++k) acc[k] += uint32_t(s0[k]) + s1[k];
}
#endif

template <typename T>
using RowAdder = void (*)(T*, const uint8_t*, int32_t);
template <typename T>
using PairAdder = void (*)(T*, const uint8_t*, const uint8_t*, int32_t);

template <typename T, void (*Add)(T*, const uint8_t*, int32_t)>
void add_pair_plain(T* acc, const uint8_t* s0, const uint8_t* s1, int32_t n) {
  Add(acc, s0, n);
  Add(acc, s1, n);
}

PairAdder<uint16_t> pair_adder16() {
#if defined(__SSE2__)
  if (pix::has_avx2()) return add_pair16_avx2;
#endif
  return add_pair_plain<uint16_t, add_row16>;
}

PairAdder<uint32_t> pair_adder32() {
#if defined(__SSE2__)
  if (pix::has_avx2()) return add_pair32_avx2;
#endif
  return add_pair_plain<uint32_t, add_row32>;
}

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

// Where each column stands while the sums go down: its sums where its last run ended, and that row.
// (the fourth sum, alpha's, goes along unused so that the three are taken in one load).
template <typename T>
struct ColumnMark {
  T sum[4];
  int32_t row;
};

#if defined(__SSE2__)
// 1 / n for every run length, as floats.
const float* run_reciprocals() {
  static const std::array<float, kMaxRun + 1> t = [] {
    std::array<float, kMaxRun + 1> r{};
    for (int32_t n = 1; n <= kMaxRun; ++n) r[size_t(n)] = 1.0f / float(n);
    return r;
  }();
  return t.data();
}

// B, G, R of sums s (32-bit lanes, alpha's last) over n pixels: (s + 1/2) / n stands at least
// 1 / 2n from an integer, and for s <= 255 n, n <= 272 the float error stays below 2^-15.
inline uint32_t average_of_sums(__m128i s, float recip) {
  const __m128 f = _mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), _mm_set1_ps(0.5f)), _mm_set1_ps(recip));
  __m128i q = _mm_cvttps_epi32(f);
  q = _mm_packs_epi32(q, q);
  q = _mm_packus_epi16(q, q);
  return uint32_t(_mm_cvtsi128_si32(q)) & 0x00FFFFFFu;
}

inline uint32_t load_pixel(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A column's sums less the row after (when given) become its new mark; gives them less the old
// mark, the run's sums, in 32-bit lanes. The 16-bit sums wrap, and a run's fit in 16 bits.
inline __m128i take_sums(const uint16_t* acc, const uint8_t* minus, uint16_t* mark) {
  const __m128i z = _mm_setzero_si128();
  __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(acc));
  if (minus) s = _mm_sub_epi16(s, _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(load_pixel(minus))), z));
  const __m128i d = _mm_sub_epi16(s, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mark)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(mark), s);
  return _mm_unpacklo_epi16(d, z);
}

inline __m128i take_sums(const uint32_t* acc, const uint8_t* minus, uint32_t* mark) {
  const __m128i z = _mm_setzero_si128();
  __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(acc));
  if (minus)
    s = _mm_sub_epi32(s, _mm_unpacklo_epi16(
                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(load_pixel(minus))), z), z));
  const __m128i d = _mm_sub_epi32(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mark)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(mark), s);
  return d;
}
#endif

// Reused between frames: the row each run ends on (column by column, from the top), the run
// values and their columns by the row they end on, then by column, where each row's runs
// begin, and the state of every column.
struct ColumnRuns {
  std::vector<uint32_t> end_row;
  std::vector<uint32_t> value;
  std::vector<uint32_t> column;
  std::vector<uint32_t> row_first;
  std::vector<uint32_t> cur;
  std::vector<uint16_t> acc16;
  std::vector<uint32_t> acc32;
  std::vector<ColumnMark<uint16_t>> mark16;
  std::vector<ColumnMark<uint32_t>> mark32;
};

ColumnRuns& column_runs() {
  static thread_local ColumnRuns r;
  return r;
}

// Draws the runs of every column, column by column from the top, and sorts them by the row
// they end on (a counting sort: columns stay in order within a row); gives their number.
template <typename Draw, int32_t (Draw::*Next)()>
uint32_t draw_column_runs_with(ColumnRuns& r, int32_t w, int32_t h, int32_t a) {
  r.row_first.assign(size_t(h) + 2, 0);
  uint32_t* count = r.row_first.data() + 2;
  Draw draw(a);
  uint32_t runs = 0;
  for (int32_t c = 0; c < w; ++c) {
    // Room for a whole column of runs of one pixel, so that the loop needs no check.
    if (r.end_row.size() < size_t(runs) + size_t(h)) r.end_row.resize(size_t(runs) + size_t(h));
    uint32_t* ends = r.end_row.data();
    for (int32_t pos = 0; pos < h; ++runs) {
      pos = min32(pos + (draw.*Next)(), h);
      ends[runs] = uint32_t(pos - 1);
      ++count[pos - 1];
    }
  }
  // row_first[y + 1] is where row y's runs begin while they are placed; afterwards row_first[y] is.
  uint32_t* first = r.row_first.data() + 1;
  for (int32_t y = 1; y < h; ++y) first[y] += first[y - 1];
  r.column.resize(size_t(runs));
  uint32_t* column = r.column.data();
  const uint32_t* ends = r.end_row.data();
  const uint32_t last = uint32_t(h - 1);
  uint32_t c = 0;
  for (uint32_t k = 0; k < runs; ++k) {
    const uint32_t e = ends[k];
    column[first[e]++] = c;
    c += e == last ? 1u : 0u;
  }
  return runs;
}

uint32_t draw_column_runs(ColumnRuns& r, int32_t w, int32_t h, int32_t a) {
#if defined(__SSE2__)
  if (pix::has_avx2()) return draw_column_runs_with<RunLengthBlocks, &RunLengthBlocks::next>(r, w, h, a);
#endif
  return draw_column_runs_with<RunDraw, &RunDraw::next_paired>(r, w, h, a);
}

// The running sums of each column go down the source (T wraps; the difference of two sums is
// exact while a run's true sum fits in T), and each run's value is taken on the row it ends.
// The target is then written from the bottom up: on the row a run ends, its value takes over
// its column, so the values are read back in the order they were found, row by row.
template <typename T>
void smear_columns(const CBuffer* source, CBuffer* target, ColumnRuns& r, std::vector<T>& acc_store,
                   std::vector<ColumnMark<T>>& mark_store, RowAdder<T> add_row, PairAdder<T> add_pair, int32_t w,
                   int32_t h) {
#if !defined(__SSE2__)
  const Divider* div = run_dividers();
#endif
  acc_store.assign(size_t(w) * 4, 0);
  mark_store.assign(size_t(w), ColumnMark<T>{{0, 0, 0, 0}, -1});
  r.cur.resize(size_t(w));
  T* acc = acc_store.data();
  ColumnMark<T>* mark = mark_store.data();
  uint32_t* value = r.value.data();
  uint32_t* column = r.column.data();
  uint32_t n = 0;
  // The runs ending on row y, whose sums are acc less the pixels of `minus` where acc holds the
  // row after it too (that row has just been read, so its pixels are at hand).
  const auto take_runs = [&](int32_t y, const uint8_t* minus) {
    const uint32_t end = r.row_first[size_t(y) + 1];
#if defined(__SSE2__)
    const float* recip = run_reciprocals();
    for (; n < end; ++n) {
      const uint32_t j = column[n];
      ColumnMark<T>& c = mark[j];
      const __m128i sums = take_sums(acc + 4 * size_t(j), minus ? minus + 4 * size_t(j) : nullptr, c.sum);
      value[n] = average_of_sums(sums, recip[y - c.row]);
      c.row = y;
    }
#else
    for (; n < end; ++n) {
      const uint32_t j = column[n];
      const T* a = acc + 4 * size_t(j);
      T s[3] = {a[0], a[1], a[2]};
      if (minus) {
        const uint8_t* p = minus + 4 * size_t(j);
        s[0] = T(s[0] - p[0]);
        s[1] = T(s[1] - p[1]);
        s[2] = T(s[2] - p[2]);
      }
      ColumnMark<T>& c = mark[j];
      const Divider& len = div[y - c.row];
      value[n] = pack_bgr(len(T(s[0] - c.sum[0])), len(T(s[1] - c.sum[1])), len(T(s[2] - c.sum[2])));
      c.sum[0] = s[0];
      c.sum[1] = s[1];
      c.sum[2] = s[2];
      c.row = y;
    }
#endif
  };

  int32_t y = 0;
  for (; y + 1 < h; y += 2) {
    const uint8_t* second = source->At(0, y + 1);
    add_pair(acc, source->At(0, y), second, w);
    take_runs(y, second);
    take_runs(y + 1, nullptr);
  }
  if (y < h) {
    add_row(acc, source->At(0, y), w);
    take_runs(y, nullptr);
  }
  uint32_t* cur = r.cur.data();
  for (int32_t y = h - 1; y >= 0; --y) {
    const uint32_t first = r.row_first[size_t(y)], last = r.row_first[size_t(y) + 1];
    for (uint32_t i = first; i < last; ++i) cur[column[i]] = value[i];
    std::memcpy(target->At(0, y), cur, size_t(w) * 4);
  }
}
}  // namespace

void TransRandomSmearH(CBuffer* target, const CBuffer* source, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  const Divider* div = run_dividers();
  const bool spill = !share_bytes(target, source);
#if defined(__SSE2__)
  if (pix::has_avx2()) {
    RunLengthBlocks draw(a);
    // A target that is its own source: the row is read from a copy, as runs ahead read it again.
    static thread_local std::vector<uint8_t> steps, copy;
    steps.resize((size_t(w) / 8 + 1) * 32);
    copy.resize(spill ? 0 : size_t(w) * 4);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* s = source->At(0, y);
      if (!spill) s = static_cast<const uint8_t*>(std::memcpy(copy.data(), s, size_t(w) * 4));
      smear_row_avx2(target->At(0, y), s, w, draw, a, spill, div, steps.data());
    }
    return;
  }
#endif
  RunDraw draw(a);
  for (int32_t y = 0; y < h; ++y) smear_row(target->At(0, y), source->At(0, y), w, draw, a, spill, div);
}

void TransRandomSmearV(const CBuffer* source, CBuffer* target, float x) {
  if (!usable32(target) || !usable32(source)) return;
  const int32_t a = smear_run_limit(x);
  const int32_t w = min32(target->Width(), source->Width());
  const int32_t h = min32(target->Height(), source->Height());
  ColumnRuns& r = column_runs();
  const uint32_t runs = draw_column_runs(r, w, h, a);
  r.value.resize(runs);
  // Runs of at most 257 pixels keep their sums below 2^16.
  if (a <= 257)
    smear_columns(source, target, r, r.acc16, r.mark16, row_adder16(), pair_adder16(), w, h);
  else
    smear_columns(source, target, r, r.acc32, r.mark32, row_adder32(), pair_adder32(), w, h);
}
