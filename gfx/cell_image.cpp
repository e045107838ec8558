/*
 * Decodes an ABM file into either one 32-bit buffer or a list of separately sized frames, and
 * answers queries about its animation sequences and group rectangles. DecodeAbm builds everything
 * in a local Decoded and replaces the members only at the end, so a failed file leaves the
 * previous picture usable. Sizes and offsets are checked against the file before the pixels they
 * describe are allocated or read. The sequence table is kept as raw bytes and walked anew on each
 * query.
 */
#include "gfx/cell_image.h"

#include <algorithm>
#include <cstring>

#include "archive/bytes.h"
#include "gfx/abm_decoder.h"

namespace {

constexpr size_t kFrameHeader = 66;
constexpr size_t kGroupFrameHeader = 17;

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// The decoded picture as it is built, moved into the record only when the whole file decoded.
struct Decoded {
  int32_t kind = 0;
  CBuffer pix;
  bool has_pix = false;
  std::vector<CellFrame> frames;
  std::vector<CellRect> groups;
  std::vector<uint8_t> seq;
  uint16_t f = 1, g = 1;
};

bool make_buffer(CBuffer& b, int64_t w, int64_t h, int32_t* mmx, std::string* why) {
  if (uint64_t(w) * uint64_t(h) * 4 > kMaxDataSize)
    return fail(why, "image " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the limit");
  if (b.Create(1, static_cast<int32_t>(h), static_cast<int32_t>(w), mmx) != 0)
    return fail(why, "out of memory for a " + std::to_string(w) + "x" + std::to_string(h) + " image");
  return true;
}

void release_buffer(CBuffer& b) {
  CBuffer::Release(&b);
  // Release leaves the pitch and pixel size standing; clearing them makes the buffer look like one
  // never created.
  b.m_pcPix = nullptr;
  b.m_nPitch = 0;
  b.m_wBytesPerPixel = 0;
}

void move_buffer(CBuffer& to, CBuffer& from) {
  // Moving the vector hands over the heap block itself, so the aligned m_pcPix stays valid in the
  // new owner. A copied vector would have its own block while the pointer still referred to the
  // old one.
  to.m_Block = std::move(from.m_Block);
  to.m_pcPix = from.m_pcPix;
  to.m_Header = from.m_Header;
  to.m_nPitch = from.m_nPitch;
  to.m_wBytesPerPixel = from.m_wBytesPerPixel;
  to.m_pnMmx = from.m_pnMmx;
  from.m_pcPix = nullptr;
}

bool decode_single(const uint8_t* d, size_t n, const AbmShell& sh, Decoded& out, int32_t* mmx, std::string* why) {
  const int64_t w = sh.width, h = sh.height < 0 ? -int64_t(sh.height) : sh.height;
  if (w <= 0 || h <= 0) return fail(why, "bad image size " + std::to_string(sh.width) + "x" + std::to_string(sh.height));
  if (sh.off_bits > n) return fail(why, "pixel data offset " + std::to_string(sh.off_bits) + " past the end of the file");
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  const size_t avail = n - sh.off_bits;
  const bool bottom_up = sh.height > 0;
  // The first switch only checks that the file can hold the claimed size, before memory is taken
  // for it; the second one decodes. For packed data the test is against the most that the
  // remaining bytes could unpack to.
  switch (sh.kind) {
    case ABM_RLE:
      if (pixels * 3 > MaxRleOutput(avail)) return fail(why, "colour data too short for the image size");
      break;
    case ABM_INDEXED_RLE:
      if (pixels > MaxRleOutput(avail)) return fail(why, "pixel data too short for the image size");
      [[fallthrough]];
    case ABM_INDEXED:
      if (n < kPaletteOffset + kPaletteSize) return fail(why, "palette truncated");
      if (sh.kind == ABM_INDEXED && pixels > avail) return fail(why, "index rows past the end of the file");
      break;
    case ABM_RAW: {
      // Raw rows are padded to 4 bytes only when stored bottom-up: width 5 takes 16 bytes there
      // and 15 when top-down. The decoding loop below must use the same rule.
      const uint64_t row = bottom_up ? (uint64_t(w) * 3 + 3) & ~uint64_t(3) : uint64_t(w) * 3;
      if (row * uint64_t(h - 1) + uint64_t(w) * 3 > avail) return fail(why, "pixel rows past the end of the file");
      break;
    }
  }
  if (!make_buffer(out.pix, w, h, mmx, why)) return false;
  out.has_pix = true;
  uint8_t* px = out.pix.m_pcPix;
  const uint8_t* src = d + sh.off_bits;
  switch (sh.kind) {
    case ABM_RLE:
      out.kind = ABM_RLE;
      return DecodeColourRle(d, n, sh.off_bits, pixels, px, pixels, why);
    case ABM_INDEXED_RLE:
      out.kind = ABM_INDEXED_RLE;
      return DecodeIndexedRle(d, n, sh.off_bits, d + kPaletteOffset, pixels, px, pixels, why);
    case ABM_INDEXED:
    case ABM_RAW: {
      // An indexed picture is expanded through its palette here, so it is recorded as raw from now
      // on.
      out.kind = ABM_RAW;
      const uint8_t* pal = d + kPaletteOffset;
      const size_t row = sh.kind == ABM_INDEXED ? size_t(w)
                         : bottom_up            ? (size_t(w) * 3 + 3) & ~size_t(3)
                                                : size_t(w) * 3;
      for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = src + size_t(bottom_up ? h - 1 - y : y) * row;
        // Four-byte pixels need no row padding, so width times 4 equals the buffer's pitch.
        uint8_t* o = px + size_t(y) * size_t(w) * 4;
        for (int64_t x = 0; x < w; ++x, o += 4) {
          const uint8_t* c = sh.kind == ABM_INDEXED ? pal + size_t(s[x]) * 4 : s + x * 3;
          o[0] = c[0];
          o[1] = c[1];
          o[2] = c[2];
          o[3] = 255;
        }
      }
      return true;
    }
  }
  return false;
}

// Copies the part of src at (sx, sy) that lies inside it into dst (both tightly packed).
void copy_part(const CellFrame& src, int32_t sx, int32_t sy, CellFrame& dst) {
  for (int32_t y = 0; y < dst.h; ++y) {
    int64_t yy = int64_t(sy) + y;
    // Pixels outside the source are skipped, leaving what dst already holds; the caller passes it
    // zeroed.
    if (yy < 0 || yy >= src.h) continue;
    for (int32_t x = 0; x < dst.w; ++x) {
      int64_t xx = int64_t(sx) + x;
      if (xx < 0 || xx >= src.w) continue;
      std::memcpy(&dst.pix[(size_t(y) * dst.w + x) * 4], &src.pix[(size_t(yy) * src.w + size_t(xx)) * 4], 4);
    }
  }
}

void clear_rect(CellFrame& f, const CellRect& r) {
  // The rectangle is cut to the frame first, in 64 bits so that x + w cannot overflow. All four
  // bytes of a pixel are zeroed, alpha included.
  int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.w, f.w), y1 = std::min<int64_t>(int64_t(r.y) + r.h, f.h);
  for (int64_t y = y0; y < y1; ++y)
    if (x1 > x0) std::memset(&f.pix[(size_t(y) * f.w + size_t(x0)) * 4], 0, size_t(x1 - x0) * 4);
}

}  // namespace

CCellImage::~CCellImage() {
  release_buffer(m_Pix);
  FreeFrames();
}

void CCellImage::FreeFrames() {
  m_Frames.clear();
  m_Groups.clear();
}

// Finds the byte offset of sequence s by stepping over the records before it, since their lengths
// vary. A record has a 16-bit frame count at byte 2 and that many 16-bit frame numbers from byte
// 4; with 3 frames in the first record, sequence 1 starts at byte 10. Gives -1 for a negative or
// missing sequence, or when a record runs past the table.
int32_t CCellImage::SequenceOffset(int32_t s) const {
  if (s < 0) return -1;
  size_t pos = 0;
  for (int32_t i = 0;; ++i) {
    if (pos > m_Seq.size() || m_Seq.size() - pos < 4) return -1;
    size_t rec = 4 + size_t(read_le16(&m_Seq[pos + 2])) * 2;
    if (m_Seq.size() - pos < rec) return -1;
    if (i == s) return static_cast<int32_t>(pos);
    pos += rec;
  }
}

int32_t CCellImage::SequenceCount() const {
  // Without a table the picture counts as one sequence holding just frame 0; the length and frame
  // queries follow the same convention.
  if (m_Seq.empty()) return 1;
  int32_t k = 0;
  // pos moves only over records that fit, so the subtraction cannot wrap. A cut-off record at the
  // end is not counted.
  for (size_t pos = 0; m_Seq.size() - pos >= 4;) {
    size_t rec = 4 + size_t(read_le16(&m_Seq[pos + 2])) * 2;
    if (m_Seq.size() - pos < rec) break;
    pos += rec;
    ++k;
  }
  return k;
}

int32_t CCellImage::GetSequenceLength(int32_t s) const {
  if (m_Seq.empty()) return 1;
  int32_t at = SequenceOffset(s);
  return at < 0 ? 0 : read_le16(&m_Seq[size_t(at) + 2]);
}

int32_t CCellImage::GetSequenceFrame(int32_t s, int32_t i) const {
  if (m_Seq.empty()) return (s == 0 && i == 0) ? 0 : -1;
  int32_t at = SequenceOffset(s);
  if (at < 0 || i < 0 || i >= read_le16(&m_Seq[size_t(at) + 2])) return -1;
  // The number comes straight from the table and is not compared with m_wFrames.
  return read_le16(&m_Seq[size_t(at) + 4 + size_t(i) * 2]);
}

bool CCellImage::GetGroupRect(int32_t g, CellRect* rect) const {
  // A group that no run of frames reached still succeeds, with the rectangle it was initialised
  // with. On false, rect is not written.
  if (m_nKind != ABM_FRAMES_GROUPS || g < 0 || size_t(g) >= m_Groups.size()) return false;
  *rect = m_Groups[size_t(g)];
  return true;
}

// Returns 1 when the file was decoded or its kind is unknown, and 0 with a reason otherwise.
int CCellImage::DecodeAbm(std::vector<uint8_t> file, std::string* why) {
  const uint8_t* d = file.data();
  const size_t n = file.size();
  AbmShell sh;
  if (!ReadAbmShell(d, n, &sh, why)) return 0;
  // An unknown kind changes nothing, so the previous picture stays whole.
  if (!IsKnownAbmKind(sh.kind)) return 1;
  Decoded out;
  if (sh.kind != ABM_FRAMES_OPAQUE && sh.kind != ABM_FRAMES_ALPHA && sh.kind != ABM_FRAMES_GROUPS) {
    if (!decode_single(d, n, sh, out, m_pnMmx, why)) {
      release_buffer(out.pix);
      return 0;
    }
  } else {
    auto bad = [&](std::string text) {
      release_buffer(out.pix);
      if (why) *why = std::move(text);
      return 0;
    };
    if (n < kFrameHeader) return bad("frame header truncated");
    out.kind = sh.kind;
    out.g = read_le16(d + 56);
    out.f = read_le16(d + 58);
    const uint32_t seq_len = read_le32(d + 62);
    const size_t F = out.f, G = out.g;
    if (F == 0) return bad("no frames");
    // The sequence table follows the frame offsets: with 3 frames it starts at 66 + 12 = 78.
    const uint64_t seq_at = kFrameHeader + 4 * uint64_t(F);
    if (seq_at > n) return bad("frame offset table past the end of the file");
    // Compared by subtraction, which the check before it keeps from wrapping.
    if (seq_len > n - seq_at) return bad("sequence table of " + std::to_string(seq_len) + " bytes past the end of the file");
    out.seq.assign(d + seq_at, d + seq_at + seq_len);
    auto frame_at = [&](size_t k) { return read_le32(d + kFrameHeader + 4 * k); };
    // Once each offset is known to be at most n, the later n - frame_at(k) cannot wrap.
    for (size_t k = 0; k < F; ++k)
      if (frame_at(k) > n) return bad("frame " + std::to_string(k) + " offset past the end of the file");

    if (sh.kind != ABM_FRAMES_GROUPS) {
      const int64_t w = sh.width, h = sh.height < 0 ? -int64_t(sh.height) : sh.height;
      if (w <= 0 || h <= 0) return bad("bad frame size " + std::to_string(sh.width) + "x" + std::to_string(sh.height));
      const uint64_t px = uint64_t(w) * uint64_t(h);
      for (size_t k = 0; k < F; ++k) {
        const size_t avail = n - frame_at(k);
        // In the opaque kind frame 0 is stored as plain 3-byte pixels; the other frames, and all
        // those of the alpha kind, are run-length coded.
        const bool raw = sh.kind == ABM_FRAMES_OPAQUE && k == 0;
        if (raw ? px * 3 > avail : px * 3 > MaxRleOutput(avail))
          return bad("frame " + std::to_string(k) + " data too short for its size");
      }
      if (px * F * 4 > kMaxDataSize) return bad("frames larger than the limit");
      // All frames share one buffer as bands stacked downward. With 10x4 frames, frame 2 starts at
      // byte 40 * 4 * 2 = 320, which is row 8.
      if (!make_buffer(out.pix, w, h * int64_t(F), m_pnMmx, why)) return 0;
      out.has_pix = true;
      for (size_t k = 0; k < F; ++k) {
        uint8_t* band = out.pix.m_pcPix + size_t(px) * 4 * k;
        if (sh.kind == ABM_FRAMES_OPAQUE && k == 0) {
          const uint8_t* s = d + frame_at(0);
          for (uint64_t i = 0; i < px; ++i) {
            band[i * 4] = s[i * 3];
            band[i * 4 + 1] = s[i * 3 + 1];
            band[i * 4 + 2] = s[i * 3 + 2];
            band[i * 4 + 3] = 255;
          }
        } else if (!DecodeColourRle(d, n, frame_at(k), size_t(px), band, size_t(px), why)) {
          // Puts the frame number in front of the reason the decoder gave.
          if (why) *why = "frame " + std::to_string(k) + ": " + *why;
          release_buffer(out.pix);
          return 0;
        }
      }
    } else {
      out.groups.assign(G, CellRect{});
      out.frames.resize(F);
      uint64_t total = 0;
      size_t run = 0;
      uint8_t prev_id = 0;
      for (size_t k = 0; k < F; ++k) {
        const size_t at = frame_at(k);
        if (n - at < kGroupFrameHeader) return bad("frame " + std::to_string(k) + " header past the end of the file");
        CellRect r{read_le32s(d + at), read_le32s(d + at + 4), read_le32s(d + at + 8), read_le32s(d + at + 12)};
        const uint8_t id = d[at + 16];
        if (r.w <= 0 || r.h <= 0)
          return bad("frame " + std::to_string(k) + " has a bad size " + std::to_string(r.w) + "x" + std::to_string(r.h));
        const uint64_t px = uint64_t(r.w) * uint64_t(r.h);
        total += px * 4;
        if (total > kMaxDataSize) return bad("frames larger than the limit");
        if (px * 3 > MaxRleOutput(n - at - kGroupFrameHeader))
          return bad("frame " + std::to_string(k) + " data too short for its size");
        // Groups are numbered by runs of equal ids, not by the id itself: ids 5, 5, 7, 5 give runs
        // 0, 0, 1, 2. Runs beyond the group count are still decoded but get no rectangle.
        if (k > 0 && id != prev_id) ++run;
        prev_id = id;
        if (run < G) out.groups[run] = r;  // each group keeps the rectangle of its run's last frame
        CellFrame& f = out.frames[k];
        f.w = r.w;
        f.h = r.h;
        f.pix.assign(size_t(px) * 4, 0);
        if (!DecodeColourRle(d, n, at + kGroupFrameHeader, size_t(px), f.pix.data(), size_t(px), why)) {
          if (why) *why = "frame " + std::to_string(k) + ": " + *why;
          return 0;
        }
      }
      // The parts that the animation draws over the base pictures, cut out of frame 0.
      for (size_t g = 1; g < G; ++g) {
        const CellRect& r = out.groups[g];
        CellFrame part;
        part.w = r.w;
        part.h = r.h;
        total += uint64_t(r.w) * uint64_t(r.h) * 4;
        if (total > kMaxDataSize) return bad("group parts larger than the limit");
        part.pix.assign(size_t(r.w) * size_t(r.h) * 4, 0);
        copy_part(out.frames[0], r.x, r.y, part);
        out.frames.push_back(std::move(part));
      }
      out.frames.shrink_to_fit();
      // Group 3's area is kept in the base frames; every other part's area is cleared there.
      // The frames of sequence 0 are taken once each, and only groups that have a rectangle.
      std::vector<uint8_t> in_seq0(F, 0);
      if (out.seq.empty()) {
        in_seq0[0] = 1;
      } else if (out.seq.size() >= 4) {
        const size_t cnt = read_le16(&out.seq[2]);
        // If the record claims more frames than the table holds, no frame is marked and nothing is
        // cleared.
        if (out.seq.size() - 4 >= cnt * 2)
          for (size_t i = 0; i < cnt; ++i) {
            size_t fi = read_le16(&out.seq[4 + i * 2]);
            if (fi < F) in_seq0[fi] = 1;
          }
      }
      // Groups above run never received a rectangle, so the loop stops there.
      for (size_t g = 1; g < G && g <= run; ++g) {
        if (g == 3) continue;
        for (size_t fi = 0; fi < F; ++fi)
          if (in_seq0[fi]) clear_rect(out.frames[fi], out.groups[g]);
      }
    }
  }
  // The whole file decoded: it replaces the previous picture.
  release_buffer(m_Pix);
  FreeFrames();
  if (out.has_pix) move_buffer(m_Pix, out.pix);
  m_nKind = out.kind;
  m_Frames = std::move(out.frames);
  m_Groups = std::move(out.groups);
  m_Seq = std::move(out.seq);
  m_wFrames = out.f;
  m_wGroups = out.g;
  return 1;
}
