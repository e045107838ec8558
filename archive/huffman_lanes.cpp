#include "archive/huffman_lanes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Look-ups one refill pays for: each takes at most a window's bits of the 56 a refill leaves.
constexpr int kSteps = 56 / kHuffTableBits;
constexpr int kMaxLanes = 4;

// Whole rounds (a refill and kSteps look-ups) the lane can run before its stops: a refill moves the
// read pointer by at most 7 bytes, a look-up writes at most 3 values.
inline ptrdiff_t rounds_left(const HuffLane& l, const HuffStops& s) {
  return std::min((s.in_stop - l.p) / 7, (s.out_stop - l.o) / (3 * kSteps));
}

inline ptrdiff_t rounds_left(const HuffLane& l, const HuffStops& s, const HuffMarks* m) {
  const ptrdiff_t r = rounds_left(l, s);
  return m ? std::min<ptrdiff_t>(r, (m->cap - m->count) / kSteps) : r;
}

inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Returns when a lane's rounds run out or a lane's next code is longer than the window (that lane
// is left just before it). With Mark, every lane records each look-up in its marks.
// Inside, a lane's nbits is right only in its low 6 bits: whole entries are taken off it, the bits
// above their 6 of used bits wrapping into its top (it is always 0..63, so those 6 bits are all of
// it).
template <int N, bool Mark>
void run_group(HuffLane* lanes, const HuffStops* stops, const uint32_t* run, const uint8_t* in, HuffMarks* marks) {
  HuffLane a[N];
  for (int k = 0; k < N; ++k) a[k] = lanes[k];
  for (;;) {
    ptrdiff_t rounds = rounds_left(a[0], stops[0], Mark ? &marks[0] : nullptr);
    for (int k = 1; k < N; ++k) rounds = std::min(rounds, rounds_left(a[k], stops[k], Mark ? &marks[k] : nullptr));
    if (rounds <= 0) break;
    for (; rounds > 0; --rounds) {
      for (int k = 0; k < N; ++k) {
        a[k].nbits &= 63;
        huff_refill_fast(a[k]);
      }
      for (int s = 0; s < kSteps; ++s)
        for (int k = 0; k < N; ++k) {
          const uint32_t e = run[a[k].acc >> (64 - kHuffTableBits)];
          if (__builtin_expect((e & 0x3F000000) == 0, 0)) goto done;  // a code longer than the window
          if constexpr (Mark) {
            HuffMarks& m = marks[k];
            m.at[m.count] = 8 * uint64_t(a[k].p - in) - (a[k].nbits & 63);
            m.out[m.count++] = a[k].o;
          }
          // All three value bytes go out and the control byte after them; the next look-up
          // writes over what is not a value.
          store32(a[k].o, e);
          a[k].o += e >> 30;
          const uint32_t r = e >> 24 | e << 8;  // the used bits at the bottom
          a[k].acc <<= r & 63;
          a[k].nbits -= r;
        }
    }
  }
done:
  for (int k = 0; k < N; ++k) {
    a[k].nbits &= 63;
    lanes[k] = a[k];
  }
}

template <bool Mark>
void run_any(int n, HuffLane* lanes, const HuffStops* stops, const uint32_t* run, const uint8_t* in, HuffMarks* marks) {
  switch (n) {
    case 1:
      return run_group<1, Mark>(lanes, stops, run, in, marks);
    case 2:
      return run_group<2, Mark>(lanes, stops, run, in, marks);
    case 3:
      return run_group<3, Mark>(lanes, stops, run, in, marks);
    default:
      return run_group<4, Mark>(lanes, stops, run, in, marks);
  }
}

}  // namespace

int HuffStepExact(HuffLane& lane, const uint8_t* end, const HuffTree& tree, const HuffTable& table) {
  HuffLane l = lane;
  huff_refill_exact(l, end);
  int node = tree.root;
  if (l.nbits >= kHuffTableBits) {
    const uint16_t f = table.first[l.acc >> (64 - kHuffTableBits)];
    const unsigned len = f & 0xFF;
    if (len != 0) {
      l.acc <<= len;
      l.nbits -= len;
      lane = l;
      return f >> 8;
    }
    node = (f >> 8) + kHuffFirstInner;
    l.acc <<= kHuffTableBits;
    l.nbits -= kHuffTableBits;
  }
  // A long code, or fewer bits left than a window: the rest one bit at a time.
  while (node >= kHuffFirstInner) {
    const int b = huff_bit(l, end);
    if (b < 0) return -1;
    node = tree.child[b][node];
  }
  lane = l;
  return node;
}

void HuffRunLanes(HuffLane* lanes, const HuffStops* stops, int count, const uint8_t* in, const uint8_t* end,
                  const HuffTree& tree, const HuffTable& table, HuffMarks* marks) {
  for (;;) {
    HuffLane group[kMaxLanes];
    HuffStops group_stops[kMaxLanes];
    HuffMarks group_marks[kMaxLanes];
    int index[kMaxLanes];
    int n = 0;
    for (int k = 0; k < count && k < kMaxLanes; ++k)
      if (rounds_left(lanes[k], stops[k], marks ? &marks[k] : nullptr) > 0) {
        index[n] = k;
        group[n] = lanes[k];
        group_stops[n] = stops[k];
        if (marks) group_marks[n] = marks[k];
        ++n;
      }
    if (n == 0) return;
    if (marks) {
      run_any<true>(n, group, group_stops, table.run, in, group_marks);
    } else {
      run_any<false>(n, group, group_stops, table.run, in, nullptr);
    }
    bool stuck = false;
    for (int j = 0; j < n; ++j) {
      HuffLane& l = group[j];
      HuffMarks* m = marks ? &group_marks[j] : nullptr;
      // A lane that stopped before a long code takes it here, bit by bit.
      if (!stuck && rounds_left(l, group_stops[j], m) > 0) {
        huff_refill_fast(l);
        if ((table.run[l.acc >> (64 - kHuffTableBits)] & 0x3F000000) == 0) {
          const uint64_t at = huff_position(l, in);
          uint8_t* const o = l.o;
          const int v = HuffStepExact(l, end, tree, table);
          // Cannot fail this far from the end; should it, the caller's exact steps report it.
          if (v < 0) {
            stuck = true;
          } else {
            *l.o++ = static_cast<uint8_t>(v);
            if (m) {
              m->at[m->count] = at;
              m->out[m->count++] = o;
            }
          }
        }
      }
      lanes[index[j]] = l;
      if (m) marks[index[j]] = *m;
    }
    if (stuck) return;
  }
}
