// The packed container's decoder.
//
// Codes are looked up 11 bits at a time (up to three whole codes a look-up) and the stream is cut
// into up to four stretches decoded side by side, since each look-up waits on the one before it.
// A later stretch starts at a bit that need not begin a code: its first codes may be read out of
// step. Its lane records where each of its first look-ups started; when the lane before it stands
// on one of those places, the two agree from there on (a code's end depends only on where it
// starts), so the later lane's bytes from that look-up on are the stream's own. If they never
// meet, the stretch is decoded again by the lane before it. Either way every byte is the one a
// walk of the tree from the first code would give, and the input ends inside a code exactly when
// that walk would run out.
#include "archive/huffman.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "archive/bytes.h"
#include "archive/huffman_bits.h"
#include "archive/huffman_lanes.h"
#include "archive/huffman_tree.h"

namespace {

constexpr int kMaxLanes = 4;
constexpr size_t kLaneBytes = 16384;      // the least input a lane of its own is worth
constexpr uint64_t kAutoAlign = 840;      // bits: a multiple of 1..8, the lengths of fixed-length codes
constexpr uint64_t kMarks = 4096;         // the most look-ups a later lane records the starts of
constexpr size_t kFinalBytes = 136;       // left to the exact steps at the end: room for four codes
constexpr size_t kScratchMax = 32 << 20;  // bytes for the later lanes' output
constexpr uint64_t kCutBytes = 16;        // a lane's fast run stops this far before the next cut

// What Meet returns besides the index of a mark.
enum MeetResult : int { kNone = -1, kFull = -2, kEnded = -3 };

class Decoding {
 public:
  Decoding(const uint8_t* in, size_t in_len, uint8_t* out, size_t n)
      : m_in(in),
        m_end(in + in_len),
        m_n(n),
        m_out_end(out + n),
        m_out_stop(out + (n > 4 ? n - 4 : 0)),
        m_final_stop(stop_before(in_len, kFinalBytes)),
        m_bits(8 * uint64_t(in_len)) {}

  // Decodes from `cur`, at the first code; true when all N bytes were decoded.
  bool Run(HuffLane cur, const HuffTree& tree, const HuffTable& table, int lanes, uint64_t align);

 private:
  // A stretch after the first: its lane, its stops, and where its first look-ups started (the
  // last mark, where the marked run ended).
  struct Stretch {
    HuffLane lane;
    HuffStops stops;
    HuffMarks marks;
  };

  // A read stop `back` bytes before byte `at`, never before the input.
  const uint8_t* stop_before(uint64_t at, uint64_t back) const { return m_in + (at > back ? at - back : 0); }
  const uint8_t* stop_at_cut(int k) const {
    return k < m_lanes ? std::min(stop_before(m_cut[k] / 8, kCutBytes), m_final_stop) : m_final_stop;
  }
  void Plan(uint64_t first, int lanes, uint64_t align);
  bool StartLater();
  void Run(HuffLane* lanes, const HuffStops* stops, int count, HuffMarks* marks = nullptr) const {
    HuffRunLanes(lanes, stops, count, m_in, m_end, *m_tree, *m_table, marks);
  }
  int Meet(HuffLane& cur, const HuffMarks& marks) const;

  const uint8_t* const m_in;
  const uint8_t* const m_end;
  const size_t m_n;
  uint8_t* const m_out_end;
  uint8_t* const m_out_stop;
  const uint8_t* const m_final_stop;
  const uint64_t m_bits;
  const HuffTree* m_tree = nullptr;
  const HuffTable* m_table = nullptr;
  int m_lanes = 1;
  uint64_t m_cut[kMaxLanes + 1] = {};  // m_cut[k] starts lane k; m_cut[m_lanes] is the end of the input
  Stretch m_later[kMaxLanes - 1];
  std::unique_ptr<uint8_t[]> m_scratch;
  std::unique_ptr<uint64_t[]> m_mark_at;
  std::unique_ptr<uint8_t*[]> m_mark_out;
};

void Decoding::Plan(uint64_t first, int lanes, uint64_t align) {
  if (lanes <= 0) lanes = int(std::min<uint64_t>(kMaxLanes, (m_bits - first) / 8 / kLaneBytes));
  m_lanes = std::clamp(lanes, 1, kMaxLanes);
  m_cut[0] = first;
  for (int k = 1; k < m_lanes; ++k) m_cut[k] = first + uint64_t(k) * (m_bits - first) / uint64_t(m_lanes) / align * align;
  m_cut[m_lanes] = m_bits;
  for (int k = 1; k <= m_lanes; ++k)
    if (m_cut[k] < m_cut[k - 1] + 8 * 64) m_lanes = 1;  // too short to be worth a lane
  m_cut[m_lanes] = m_bits;
}

bool Decoding::StartLater() {
  const int later = m_lanes - 1;
  size_t cap[kMaxLanes - 1], marks[kMaxLanes - 1], total = 0, total_marks = 0;
  for (int k = 0; k < later; ++k) {
    // No code is shorter than the shortest, so this many bytes hold all the stretch can give.
    const uint64_t most = (m_cut[k + 2] - m_cut[k + 1]) / uint64_t(m_table->shortest) + 1;
    cap[k] = std::min(size_t(std::min<uint64_t>(m_n, most)) + 64, kScratchMax / size_t(later));
    marks[k] = size_t(std::clamp<uint64_t>(most / 8, 64, kMarks));
    total += cap[k];
    total_marks += marks[k] + 1;
  }
  m_scratch.reset(new (std::nothrow) uint8_t[total]);
  m_mark_at.reset(new (std::nothrow) uint64_t[total_marks]);
  m_mark_out.reset(new (std::nothrow) uint8_t*[total_marks]);
  if (!m_scratch || !m_mark_at || !m_mark_out) return false;
  HuffLane lanes[kMaxLanes - 1];
  HuffStops stops[kMaxLanes - 1];
  HuffMarks marked[kMaxLanes - 1];
  uint8_t* out = m_scratch.get();
  size_t mark = 0;
  for (int k = 0; k < later; ++k) {
    lanes[k] = huff_lane_at(m_in, m_cut[k + 1], out);
    stops[k] = {stop_at_cut(k + 2), out + cap[k] - 4};
    marked[k] = {m_mark_at.get() + mark, m_mark_out.get() + mark, 0, int(marks[k])};
    out += cap[k];
    mark += marks[k] + 1;
  }
  Run(lanes, stops, later, marked);
  for (int k = 0; k < later; ++k) {
    Stretch& s = m_later[k];
    s = {lanes[k], stops[k], marked[k]};
    s.marks.at[s.marks.count] = huff_position(s.lane, m_in);
    s.marks.out[s.marks.count++] = s.lane.o;
  }
  return true;
}

// Decodes with `cur` until it stands where one of the marked look-ups starts (returns its index),
// has passed them all (kNone), has filled the output (kFull), or the input ends inside a code
// (kEnded).
int Decoding::Meet(HuffLane& cur, const HuffMarks& marks) const {
  int j = 0;
  for (;;) {
    if (cur.o == m_out_end) return kFull;
    const uint64_t pos = huff_position(cur, m_in);
    while (j < marks.count && marks.at[j] < pos) ++j;
    if (j == marks.count) return kNone;
    if (marks.at[j] == pos) return j;
    const int v = HuffStepExact(cur, m_end, *m_tree, *m_table);
    if (v < 0) return kEnded;
    *cur.o++ = static_cast<uint8_t>(v);
  }
}

bool Decoding::Run(HuffLane cur, const HuffTree& tree, const HuffTable& table, int lanes, uint64_t align) {
  m_tree = &tree;
  m_table = &table;
  Plan(huff_position(cur, m_in), lanes, align);
  if (m_lanes > 1 && !StartLater()) m_lanes = 1;

  // All lanes together, the first one up to the first cut.
  HuffLane all[kMaxLanes] = {cur};
  HuffStops stops[kMaxLanes] = {{stop_at_cut(1), m_out_stop}};
  for (int k = 1; k < m_lanes; ++k) {
    all[k] = m_later[k - 1].lane;
    stops[k] = m_later[k - 1].stops;
  }
  Run(all, stops, m_lanes);
  cur = all[0];

  // Each later stretch joins where its look-ups meet the codes of the lane before it.
  for (int k = 1; k < m_lanes; ++k) {
    const HuffLane& later = all[k];
    const HuffMarks& marks = m_later[k - 1].marks;
    const HuffStops to_cut{stop_at_cut(k), m_out_stop};
    Run(&cur, &to_cut, 1);
    const int j = Meet(cur, marks);
    if (j == kFull) return true;
    if (j == kEnded) return false;
    if (j == kNone) continue;  // out of step to its last mark: this lane reads the stretch itself
    const size_t take = std::min(size_t(later.o - marks.out[j]), size_t(m_out_end - cur.o));
    std::memcpy(cur.o, marks.out[j], take);
    if (take == size_t(m_out_end - cur.o)) return true;
    uint8_t* const o = cur.o + take;
    cur = later;
    cur.o = o;
  }

  const HuffStops last{m_final_stop, m_out_stop};
  Run(&cur, &last, 1);
  while (cur.o < m_out_end) {
    const int v = HuffStepExact(cur, m_end, tree, table);
    if (v < 0) return false;
    *cur.o++ = static_cast<uint8_t>(v);
  }
  return true;
}

}  // namespace

int64_t HuffmanDecodedSize(const uint8_t* in, size_t in_len) {
  if (!in || in_len < 4) return -1;
  return read_le32(in);
}

int64_t HuffmanDecode(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap) {
  return HuffmanDecodeLanes(in, in_len, out, out_cap, 0, kAutoAlign);
}

int64_t HuffmanDecodeLanes(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap, int lanes,
                           uint64_t align) {
  const int64_t size = HuffmanDecodedSize(in, in_len);
  if (size < 0 || uint64_t(size) > out_cap) return -1;
  const size_t n = static_cast<size_t>(size);
  if (n == 0) return 0;
  HuffLane cur = huff_lane_at(in, 32, out);
  HuffTree tree;
  if (!ReadHuffTree(cur, in + in_len, tree)) return -1;
  if (tree.root < kHuffFirstInner) {
    std::memset(out, tree.root, n);
    return size;
  }
  HuffTable table;
  BuildHuffTable(tree, table);
  Decoding d(in, in_len, out, n);
  return d.Run(cur, tree, table, lanes, std::max<uint64_t>(align, 1)) ? size : -1;
}
