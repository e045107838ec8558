// Decoding stretches of one code stream side by side. A code's look-up waits on the one before
// it, so a single stream keeps one look-up in flight; interleaving the codes of up to four
// stretches keeps four.
#pragma once
#include <cstdint>

#include "archive/huffman_bits.h"
#include "archive/huffman_tree.h"

// Where a lane's fast run ends. `in_stop` must lie at least 40 bytes before the end of the input
// (no code can run past the input from there); `out_stop` at least 4 bytes before the end of the
// lane's output, which may be written up to 3 bytes past its last decoded byte.
struct HuffStops {
  const uint8_t* in_stop;
  uint8_t* out_stop;
};

// Where a lane's look-ups began: the bit position of each (a code's start) and where its first
// byte went, for the first `cap` of them.
struct HuffMarks {
  uint64_t* at;
  uint8_t** out;
  int count;
  int cap;
};

// The next code's value, its bits taken; or -1, the lane unchanged, when the input ends inside it.
int HuffStepExact(HuffLane& lane, const uint8_t* end, const HuffTree& tree, const HuffTable& table);

// Decodes with each of `count` (1..4) lanes until its read pointer is within 7 bytes of its
// in_stop or its output within 15 bytes of its out_stop. Every decoded byte is exact; each lane's
// bits are its own. With `marks` (one per lane, bit positions counted from `in`), the run records
// each lane's look-ups and ends when their marks are full.
void HuffRunLanes(HuffLane* lanes, const HuffStops* stops, int count, const uint8_t* in, const uint8_t* end,
                  const HuffTree& tree, const HuffTable& table, HuffMarks* marks = nullptr);
