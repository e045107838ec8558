/*
 * Builds ABM images in memory, by hand or with the image writers, decodes them through CCellImage
 * and compares pixels, frames, group rectangles and sequences with what went in. Damaged and
 * mutated files are held to two promises: a refused file leaves the previous picture unchanged,
 * which Held snapshots check, and an accepted group animation keeps its parts within frame 0,
 * which PartsStayInsideFrameZero checks. DecodeAbm returns 0 with a reason when it refuses a file,
 * and 1 otherwise, even for a kind it does not know. Random data comes from fixed seeds, so a
 * failing case can be repeated.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <random>

#include "archive/bytes.h"
#include "gfx/abm_decoder.h"
#include "gfx/buffer.h"
#include "gfx/cell_image.h"
#include "tools/writers/image_writers.h"

namespace {

// Lays out a BMP-style header: a 14-byte file header and a 40-byte info header, 54 bytes together,
// with nothing after them. The kind goes where BMP keeps its bit count, so 0xF8 there comes back
// as kind -8, and a negative height is stored as two's complement.
Bytes shell(int32_t w, int32_t h, uint8_t kind, uint32_t off_bits) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(10, off_bits);
  put(14, 40);
  put(18, uint32_t(w));
  put(22, uint32_t(h));
  b[26] = 1;
  b[28] = kind;
  return b;
}

Bytes px(std::initializer_list<uint8_t> v) { return Bytes(v); }

Bytes pixel(const CCellImage& img, int x, int y) {
  const uint8_t* p = img.m_Pix.m_pcPix + (size_t(y) * size_t(img.m_Pix.Width()) + size_t(x)) * 4;
  return Bytes(p, p + 4);
}

Bytes random_bgra(std::mt19937& rng, size_t pixels, bool with_alpha) {
  Bytes b(pixels * 4);
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t a = with_alpha ? uint8_t(std::array<int, 4>{0, 255, 128, int(rng() % 256)}[rng() % 4]) : 255;
    // Transparent pixels get black, because a zero run in the coded data yields zeros for colour
    // as well as alpha, and other colours could not survive the round trip.
    for (int c = 0; c < 3; ++c) b[i * 4 + size_t(c)] = a == 0 ? 0 : uint8_t(rng());
    b[i * 4 + 3] = a;
  }
  return b;
}

// Everything a decode that fails must leave as it was.
struct Held {
  int32_t kind, w, h;
  Bytes pix;
  std::vector<Bytes> frames;
  std::vector<std::array<int32_t, 4>> groups;
  Bytes seq;
  uint16_t f, g;
  // Copies the pixels rather than the pointers, so a decode that frees or reuses a buffer still
  // shows up as a change. Kind 2 leaves m_pcPix null, and pix stays empty then.
  explicit Held(const CCellImage& img)
      : kind(img.m_nKind), w(img.m_Pix.Width()), h(img.m_Pix.Height()), seq(img.m_Seq), f(img.m_wFrames),
        g(img.m_wGroups) {
    if (img.m_Pix.m_pcPix) pix.assign(img.m_Pix.m_pcPix, img.m_Pix.m_pcPix + size_t(w) * size_t(h) * 4);
    for (const CellFrame& fr : img.m_Frames) frames.push_back(fr.pix);
    for (const CellRect& r : img.m_Groups) groups.push_back({r.x, r.y, r.w, r.h});
  }
  bool operator==(const Held&) const = default;
};

// What a decoded group animation promises its drawing: every frame holds its own size, and each
// group's part is cut from frame 0 within frame 0's bounds, clear wherever it hangs over them.
::testing::AssertionResult PartsStayInsideFrameZero(const CCellImage& img) {
  if (img.m_nKind != 2) return ::testing::AssertionSuccess();
  for (const CellFrame& fr : img.m_Frames)
    if (fr.w < 0 || fr.h < 0 || fr.pix.size() != size_t(fr.w) * size_t(fr.h) * 4)
      return ::testing::AssertionFailure() << "a " << fr.w << "x" << fr.h << " frame of " << fr.pix.size() << " bytes";
  const size_t F = img.m_wFrames;
  // Group 0 is frame 0 itself and has no part, so G groups add G - 1 parts: 5 frames and 5 groups
  // make 9. The max keeps the count from wrapping below zero when no group is recorded.
  if (img.m_Frames.size() != F + std::max<size_t>(img.m_Groups.size(), 1) - 1)
    return ::testing::AssertionFailure() << img.m_Frames.size() << " frames for " << F << " and "
                                         << img.m_Groups.size() << " groups";
  const CellFrame& base = img.m_Frames[0];
  for (size_t g = 1; g < img.m_Groups.size(); ++g) {
    const CellRect& r = img.m_Groups[g];
    const CellFrame& part = img.m_Frames[F + g - 1];
    if (part.w != r.w || part.h != r.h) return ::testing::AssertionFailure() << "part " << g << " is not its group's size";
    for (int32_t y = 0; y < part.h; ++y)
      for (int32_t x = 0; x < part.w; ++x) {
        // Widened before adding, because a file may give a rectangle position near the limits of
        // int32_t.
        const int64_t bx = int64_t(r.x) + x, by = int64_t(r.y) + y;
        if (bx >= 0 && bx < base.w && by >= 0 && by < base.h) continue;
        const uint8_t* p = &part.pix[(size_t(y) * size_t(part.w) + size_t(x)) * 4];
        if (p[0] || p[1] || p[2] || p[3])
          return ::testing::AssertionFailure() << "part " << g << " holds a pixel at " << bx << "," << by
                                               << " outside the " << base.w << "x" << base.h << " frame 0";
      }
  }
  return ::testing::AssertionSuccess();
}

Bytes palette(std::mt19937& rng) {
  Bytes p(1024);
  for (size_t i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) p[i * 4 + size_t(c)] = uint8_t(rng());
  return p;
}

}  // namespace

// A code byte decides how the next byte is read: 0 gives a run of that many zero bytes, 255 that
// many literal bytes, and another value gives one colour byte with the code as its alpha. Runs
// count colour bytes, not pixels, so one pixel may be built from several pairs, and the pair that
// delivers its third byte, red, sets its alpha.
TEST(ColourRle, PairsProduceColourBytesAndAlphaFromTheRPair) {
  // In the first case 0, 3 fills pixel 0 with zeros; 2, 0x80 gives the blue of pixel 1, and 255, 2
  // its green 0x10 and red 0x20, so the alpha is 255 and not 2. In the second case red comes from
  // the pair 7, 0x55, hence alpha 7. The last case stops once its pixel is full, so the 200
  // literals that are not there do not matter.
  struct Case {
    const char* what;
    int32_t w;
    Bytes code;
    Bytes want;
  } cases[] = {
      {"zero run, single byte, literal", 2, px({0, 3, 2, 0x80, 255, 2, 0x10, 0x20}),
       px({0, 0, 0, 0, 0x80, 0x10, 0x20, 255})},
      {"zero run ends inside a pixel", 2, px({0, 2, 7, 0x55, 255, 3, 1, 2, 3}), px({0, 0, 0x55, 7, 1, 2, 3, 255})},
      {"last pair runs past the image", 1, px({255, 6, 9, 8, 7, 6, 5, 4}), px({9, 8, 7, 255})},
      {"stops at the first boundary", 1, px({0, 3, 255, 200}), px({0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    Bytes f = shell(c.w, 1, 32, 54);
    f.insert(f.end(), c.code.begin(), c.code.end());
    CCellImage img;
    std::string why;
    ASSERT_EQ(img.DecodeAbm(f, &why), 1) << c.what << ": " << why;
    EXPECT_EQ(img.m_nKind, 32);
    EXPECT_EQ(Bytes(img.m_Pix.m_pcPix, img.m_Pix.m_pcPix + c.want.size()), c.want) << c.what;
  }
}

TEST(IndexedRle, PairsPickPaletteEntriesWithAlpha) {
  Bytes f = shell(8, 1, 0xF8, 1078);
  Bytes pal(1024);
  for (size_t i = 0; i < 256; ++i) pal[i * 4] = uint8_t(i), pal[i * 4 + 1] = uint8_t(i ^ 0xFF), pal[i * 4 + 2] = 3;
  f.insert(f.end(), pal.begin(), pal.end());
  // Here a pair makes whole pixels: 0x40, 7 is entry 7 with alpha 0x40; 0, 5 is five pixels of
  // entry 0 with alpha 0, which still take that entry's colour; 255, 2 is two opaque pixels of
  // entries 9 and 10. That makes 1 + 5 + 2 = 8.
  for (uint8_t v : {0x40, 7, 0, 5, 255, 2, 9, 10}) f.push_back(v);
  CCellImage img;
  ASSERT_EQ(img.DecodeAbm(f), 1);
  EXPECT_EQ(img.m_nKind, -8);
  EXPECT_EQ(pixel(img, 0, 0), px({7, 0xF8, 3, 0x40}));
  for (int x = 1; x <= 5; ++x) EXPECT_EQ(pixel(img, x, 0), px({0, 0xFF, 3, 0})) << x;
  EXPECT_EQ(pixel(img, 6, 0), px({9, 0xF6, 3, 255}));
  EXPECT_EQ(pixel(img, 7, 0), px({10, 0xF5, 3, 255}));
}

TEST(Abm, StoredRowOrderFollowsTheSignOfTheHeight) {
  Bytes pal(1024);
  for (size_t i = 0; i < 256; ++i) pal[i * 4 + 2] = uint8_t(i);
  struct Case {
    bool bottom_up;
    uint8_t top;
  } cases[] = {{true, 20}, {false, 10}};
  for (const auto& c : cases) {
    Bytes f = shell(2, c.bottom_up ? 2 : -2, 8, 1078);
    f.insert(f.end(), pal.begin(), pal.end());
    for (uint8_t v : {10, 11, 20, 21}) f.push_back(v);  // stored rows: (10 11) then (20 21)
    CCellImage img;
    ASSERT_EQ(img.DecodeAbm(f), 1);
    // A kind 8 file is expanded through its palette and reported as kind 24.
    EXPECT_EQ(img.m_nKind, 24);
    EXPECT_EQ(pixel(img, 0, 0)[2], c.top) << c.bottom_up;
    EXPECT_EQ(pixel(img, 1, 0)[2], c.top + 1) << c.bottom_up;
  }
  // Kind 24, 3 wide: bottom-up rows step by the padded length, top-down rows by exactly 9 bytes.
  Bytes up = shell(3, 2, 24, 54), down = shell(3, -2, 24, 54);
  for (int i = 0; i < 24; ++i) up.push_back(uint8_t(i));
  for (int i = 0; i < 18; ++i) down.push_back(uint8_t(i));
  CCellImage a, b;
  ASSERT_EQ(a.DecodeAbm(up), 1);
  ASSERT_EQ(b.DecodeAbm(down), 1);
  // Three pixels take 9 bytes, padded to 12 when stored bottom-up, so the top row starts at byte
  // 12 of the data. The top-down file has 18 bytes for its two rows, and row 1 starts at byte 9.
  EXPECT_EQ(pixel(a, 0, 0), px({12, 13, 14, 255}));
  EXPECT_EQ(pixel(a, 0, 1), px({0, 1, 2, 255}));
  EXPECT_EQ(pixel(b, 0, 1), px({9, 10, 11, 255}));
  EXPECT_EQ(a.m_wFrames, 1);
  EXPECT_EQ(a.m_wGroups, 1);
}

TEST(Abm, FrameSetsAreBandsOfOneBuffer) {
  std::mt19937 rng(1);
  std::vector<AbmFrame> frames(4);
  for (auto& f : frames) f.bgra = random_bgra(rng, 3 * 100, true);
  frames[0].bgra = random_bgra(rng, 3 * 100, false);
  Bytes file = WriteAbmFrames(1, 3, 100, 1, frames, {{0, 0, {0, 1, 2, 3}}});
  CCellImage img;
  ASSERT_EQ(img.DecodeAbm(file), 1);
  EXPECT_EQ(img.m_Pix.Width(), 3);
  EXPECT_EQ(img.m_Pix.Height(), 400);
  EXPECT_EQ(img.m_wFrames, 4);
  EXPECT_EQ(img.GetSequenceLength(0), 4);
  EXPECT_EQ(img.GetSequenceLength(1), 0);
  EXPECT_EQ(img.GetSequenceFrame(0, 3), 3);
  // Frame k starts at 3 * 100 * 4 * k = 1200 * k bytes, since the frames lie below one another in
  // a buffer 400 rows high.
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(Bytes(img.m_Pix.m_pcPix + 1200 * k, img.m_Pix.m_pcPix + 1200 * (k + 1)), frames[size_t(k)].bgra) << k;
}

TEST(Abm, GroupAnimationSplitsPartsAndClearsAllButGroupThree) {
  // Five groups: the base frame, then one part each, laid out along frame 0.
  const int32_t W = 20, H = 4;
  std::vector<AbmFrame> frames;
  AbmFrame base;
  base.w = W;
  base.h = H;
  base.bgra.assign(size_t(W * H) * 4, 0);
  // Blue numbers the pixels of frame 0, so a part cut from it shows where it was taken: group 2 at
  // (8, 1) starts with 20 + 8 = 28.
  for (size_t i = 0; i < size_t(W * H); ++i) base.bgra[i * 4] = uint8_t(i), base.bgra[i * 4 + 3] = 255;
  frames.push_back(base);
  for (uint8_t g = 1; g <= 4; ++g) {
    AbmFrame part;
    part.x = 4 * g;
    part.y = 1;
    part.w = 2;
    part.h = 2;
    part.group = uint8_t(10 * g);  // the id value itself does not matter, only its changes
    part.bgra.assign(16, g);
    frames.push_back(part);
  }
  // Clearing follows the frames of sequence 0, so that sequence has to list frame 0.
  Bytes file = WriteAbmFrames(2, W, H, 5, frames, {{0, 0, {0}}, {0, 0, {1}}});
  CCellImage img;
  ASSERT_EQ(img.DecodeAbm(file), 1);
  EXPECT_EQ(img.m_nKind, 2);
  EXPECT_EQ(img.m_Pix.m_pcPix, nullptr);
  ASSERT_EQ(img.m_Frames.size(), 5u + 4u);
  for (int g = 1; g <= 4; ++g) {
    CellRect r;
    ASSERT_TRUE(img.GetGroupRect(g, &r));
    EXPECT_EQ(r.x, 4 * g);
    const CellFrame& part = img.m_Frames[size_t(4 + g)];
    // The part holds frame 0's pixels at its rectangle, taken before the clearing.
    EXPECT_EQ(part.pix[0], uint8_t(1 * W + 4 * g)) << g;
    const uint8_t* at = &img.m_Frames[0].pix[size_t(1 * W + 4 * g) * 4];
    if (g == 3)
      EXPECT_EQ(Bytes(at, at + 4), px({uint8_t(W + 12), 0, 0, 255}));
    else
      EXPECT_EQ(Bytes(at, at + 4), px({0, 0, 0, 0})) << g;
  }
  CellRect r;
  EXPECT_FALSE(img.GetGroupRect(5, &r));  // only G rectangles exist, whatever F is
  EXPECT_EQ(img.SequenceCount(), 2);
}

TEST(Abm, EveryWrittenKindDecodesToItsPixels) {
  std::mt19937 rng(99);
  // An odd width makes padding matter: 13 pixels take 39 bytes at 24 bits and 13 at 8 bits,
  // neither a multiple of 4.
  const int32_t W = 13, H = 7;
  Bytes bgra = random_bgra(rng, W * H, true), opaque = random_bgra(rng, W * H, false);
  Bytes pal = palette(rng), idx(W * H), alpha(W * H);
  for (size_t i = 0; i < idx.size(); ++i) {
    alpha[i] = uint8_t(std::array<int, 3>{0, 255, 77}[rng() % 3]);
    // A transparent run in a kind -8 file stands for entry 0, so a pixel with alpha 0 cannot keep
    // another index through the round trip.
    idx[i] = alpha[i] == 0 ? 0 : uint8_t(rng());
  }
  auto from_palette = [&](bool with_alpha) {
    Bytes b(W * H * 4);
    for (size_t i = 0; i < idx.size(); ++i) {
      std::memcpy(&b[i * 4], &pal[size_t(idx[i]) * 4], 3);
      b[i * 4 + 3] = with_alpha ? alpha[i] : 255;
    }
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
    int32_t kind;
    Bytes want;
  } cases[] = {
      {"32", WriteAbm32(W, H, bgra), 32, bgra},
      {"24 bottom-up", WriteAbm24(W, H, opaque, true), 24, opaque},
      {"24 top-down", WriteAbm24(W, H, opaque, false), 24, opaque},
      {"8 bottom-up", WriteAbm8(W, H, pal, idx, true), 24, from_palette(false)},
      {"8 top-down", WriteAbm8(W, H, pal, idx, false), 24, from_palette(false)},
      {"-8", WriteAbmM8(W, H, pal, idx, alpha), -8, from_palette(true)},
      {"3", WriteAbmFrames(3, W, H, 1, {AbmFrame{0, 0, 0, 0, 0, bgra}}, {}), 3, bgra},
  };
  for (const auto& c : cases) {
    CCellImage img;
    std::string why;
    ASSERT_EQ(img.DecodeAbm(c.file, &why), 1) << c.what << why;
    EXPECT_EQ(img.m_nKind, c.kind) << c.what;
    EXPECT_EQ(Bytes(img.m_Pix.m_pcPix, img.m_Pix.m_pcPix + c.want.size()), c.want) << c.what;
  }
}

TEST(Abm, UnknownKindOrDamagedFileKeepsThePreviousPicture) {
  std::mt19937 rng(5);
  Bytes good = WriteAbm32(4, 4, random_bgra(rng, 16, true));
  CCellImage img;
  ASSERT_EQ(img.DecodeAbm(good), 1);
  const Bytes before(img.m_Pix.m_pcPix, img.m_Pix.m_pcPix + 64);
  // Starts from a valid two-frame file and damages it through edit. The edits rely on the layout
  // behind the header: the frame count at 58, the offset of the sequence table at 62 and the frame
  // offsets from 66, four bytes each, so 66 + 4 belongs to frame 1.
  auto frames_file = [](auto edit) {
    std::vector<AbmFrame> f(2);
    for (auto& x : f) x.bgra.assign(4 * 4 * 4, 255);
    Bytes b = WriteAbmFrames(3, 4, 4, 1, f, {{0, 0, {0, 1}}});
    edit(b);
    return b;
  };
  auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  struct Case {
    const char* what;
    Bytes file;
    int result;
  } cases[] = {
      {"unknown kind", shell(4, 4, 16, 54), 1},
      {"truncated header", Bytes(good.begin(), good.begin() + 30), 0},
      {"colour data ends early", Bytes(good.begin(), good.end() - 3), 0},
      {"zero width", shell(0, 4, 32, 54), 0},
      {"size product overflows", shell(0x7FFFFFFF, 0x7FFFFFFF, 32, 54), 0},
      {"huge size with little data", shell(30000, 30000, 24, 54), 0},
      {"pixel offset past the end", shell(1, 1, 32, 5000), 0},
      {"palette truncated", shell(1, 1, 8, 54), 0},
      {"index rows past the end", [&] { Bytes b = shell(40, 40, 8, 1078); b.resize(1078 + 100); return b; }(), 0},
      {"zero frames", frames_file([&](Bytes& b) { b[58] = b[59] = 0; }), 0},
      {"frame count past the table", frames_file([&](Bytes& b) { b[58] = 0xFF; b[59] = 0xFF; }), 0},
      {"frame offset past the end", frames_file([&](Bytes& b) { put32(b, 66 + 4, 0xFFFFFF00u); }), 0},
      {"sequence table past the end", frames_file([&](Bytes& b) { put32(b, 62, 0x7FFFFFFFu); }), 0},
      {"frame header truncated", shell(4, 4, 1, 54), 0},
      {"literal run past the data", [] { Bytes b = shell(4, 1, 32, 54); b.push_back(255); b.push_back(12); b.push_back(1); return b; }(), 0},
  };
  for (const auto& c : cases) {
    std::string why;
    // An unknown kind returns 1 although nothing was loaded, so the result alone does not tell
    // that a new picture is there; the kind and pixels checked below are still the old ones.
    EXPECT_EQ(img.DecodeAbm(c.file, &why), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_FALSE(why.empty()) << c.what;
    }
    EXPECT_EQ(img.m_nKind, 32) << c.what;
    ASSERT_NE(img.m_Pix.m_pcPix, nullptr) << c.what;
    EXPECT_EQ(Bytes(img.m_Pix.m_pcPix, img.m_Pix.m_pcPix + 64), before) << c.what;
  }
}

TEST(Abm, GroupFramesWithBadRectanglesAreClippedOrRefused) {
  auto make = [](int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint16_t> seq0) {
    AbmFrame base{0, 0, 4, 4, 0, Bytes(64, 200)};
    AbmFrame part{x, y, w, h, 1, Bytes(size_t(std::max(w, 0)) * size_t(std::max(h, 0)) * 4, 9)};
    return WriteAbmFrames(2, 4, 4, 3, {base, part}, {{0, 0, seq0}});
  };
  CCellImage img;
  // A part hanging over frame 0's edge is cut from what lies inside and cleared only there.
  ASSERT_EQ(img.DecodeAbm(make(3, 3, 5, 5, {0, 7, 1})), 1);
  EXPECT_EQ(img.m_Frames[2].pix[0], 200);
  EXPECT_EQ(img.m_Frames[2].pix[4], 0);
  EXPECT_EQ(img.m_Frames[0].pix[(3 * 4 + 3) * 4], 0);
  EXPECT_EQ(img.m_Frames[0].pix[(2 * 4 + 2) * 4], 200);
  ASSERT_EQ(img.DecodeAbm(make(-100, -100, 2, 2, {0})), 1);
  EXPECT_EQ(img.m_Frames[0].pix[0], 200);
  std::string why;
  EXPECT_EQ(img.DecodeAbm(make(0, 0, 0, 4, {0}), &why), 0);
  EXPECT_EQ(img.DecodeAbm(make(0, 0, -1, 4, {0}), &why), 0);
}

TEST(DecodeAbmToBuffer, FillsAsManyPixelsAsBothHold) {
  std::mt19937 rng(3);
  Bytes bgra = random_bgra(rng, 16, true);
  Bytes k32 = WriteAbm32(4, 4, bgra), k24 = WriteAbm24(4, 4, bgra, true);
  // Pixels are filled in one run, not cropped by rows: a 2 x 2 destination gets the first 4 pixels
  // of the 4-wide top row, and an 8 x 8 one has its first two rows filled and the rest left at
  // 0xEE.
  struct Case {
    const char* what;
    const Bytes* file;
    int32_t w, h;
    size_t changed;
  } cases[] = {{"same size", &k32, 4, 4, 16}, {"smaller destination", &k32, 2, 2, 4},
               {"larger destination", &k32, 8, 8, 16}, {"kind 24 is left alone", &k24, 4, 4, 0}};
  for (const auto& c : cases) {
    CBuffer dest;
    ASSERT_EQ(dest.Create(1, c.h, c.w, nullptr), 0);
    std::memset(dest.m_pcPix, 0xEE, size_t(c.w * c.h) * 4);
    EXPECT_EQ(DecodeAbmToBuffer(c.file->data(), c.file->size(), &dest), 1) << c.what;
    EXPECT_EQ(Bytes(dest.m_pcPix, dest.m_pcPix + c.changed * 4), Bytes(bgra.begin(), bgra.begin() + ptrdiff_t(c.changed) * 4)) << c.what;
    EXPECT_EQ(dest.m_pcPix[c.changed * 4], c.changed * 4 < size_t(c.w * c.h) * 4 ? 0xEE : dest.m_pcPix[c.changed * 4]) << c.what;
    CBuffer::Release(&dest);
  }
}

TEST(Abm, MutatedFilesNeverCrash) {
  std::mt19937 rng(11);
  Bytes pal = palette(rng), idx(36, 3), alpha(36, 255);
  std::vector<AbmFrame> gf = {{0, 0, 6, 6, 0, random_bgra(rng, 36, true)}, {1, 1, 2, 2, 1, random_bgra(rng, 4, true)},
                              {3, 3, 2, 2, 2, random_bgra(rng, 4, true)}};
  std::vector<AbmFrame> ff = {{0, 0, 0, 0, 0, random_bgra(rng, 36, false)}, {0, 0, 0, 0, 0, random_bgra(rng, 36, true)}};
  const Bytes seeds[] = {WriteAbm32(6, 6, random_bgra(rng, 36, true)), WriteAbm24(6, 6, random_bgra(rng, 36, false), true),
                         WriteAbm8(6, 6, pal, idx, true), WriteAbmM8(6, 6, pal, idx, alpha),
                         WriteAbmFrames(1, 6, 6, 1, ff, {{0, 0, {0, 1}}}), WriteAbmFrames(2, 6, 6, 3, gf, {{0, 0, {0, 5, 1}}})};
  // One record per seed, as a screen keeps its picture: a file that does not decode leaves the
  // previous picture whole, one that does holds a picture its drawing can trust.
  auto decode = [](CCellImage& img, Bytes file, const char* what) {
    // The snapshot is taken anew for each file, because a mutated file that decodes replaces the
    // picture that the next failure must keep.
    const Held before(img);
    std::string why;
    if (img.DecodeAbm(std::move(file), &why) == 0) {
      EXPECT_FALSE(why.empty()) << what;
      EXPECT_TRUE(Held(img) == before) << what << ": " << why;
    } else {
      EXPECT_TRUE(PartsStayInsideFrameZero(img)) << what;
    }
  };
  for (const auto& seed : seeds) {
    CCellImage img;
    ASSERT_EQ(img.DecodeAbm(seed), 1);
    for (size_t cut = 0; cut < seed.size(); cut += 1 + seed.size() / 200)
      decode(img, Bytes(seed.begin(), seed.begin() + ptrdiff_t(cut)), "cut");
    const bool groups = &seed == &seeds[5];
    for (int round = 0; round < 300; ++round) {
      Bytes b = seed;
      // The limit is drawn again at each pass, so there are between one and four writes, most
      // often two.
      for (int k = 0; k < 1 + int(rng() % 4); ++k) b[rng() % b.size()] = uint8_t(rng());
      if (groups && round % 2) {
        // A part's frame moved to somewhere near frame 0, often hanging over its edge.
        const size_t at = read_le32(&seed[66 + 4 * (1 + rng() % 2)]) + 4 * (rng() % 2);
        // The offset above comes from the seed's own table, which is intact, so the write stays
        // inside b even when a mutation hit the table. Adding 0 or 4 picks x or y; values run from
        // -3 to 8, and a 2 x 2 part at 5 hangs one pixel over the 6 x 6 frame.
        const int32_t v = int32_t(rng() % 12) - 3;
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
      }
      decode(img, b, "mutated");
      img.GetSequenceLength(int32_t(rng() % 4));
    }
  }
}

TEST(Abm, LyingGroupAndSequenceCountsStayCheap) {
  // Found by fuzzing: 63,474 groups and a sequence 0 claiming 64,769 frames in a 20-byte table
  // once cost billions of steps. Now only recorded groups and frames that exist are visited.
  std::ifstream f(std::string(QOR_SOURCE_DIR) + "/tests/fixtures/abm_kind2_huge_group_count.abm", std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_EQ(file.size(), 605u);
  std::vector<AbmFrame> frames = {{0, 0, 4, 4, 0, Bytes(64, 255)}, {0, 0, 2, 2, 1, Bytes(16, 9)}};
  Bytes made = WriteAbmFrames(2, 4, 4, 0xFFFF, frames, {{0, 0, std::vector<uint16_t>(30000, 0)}});
  // The two 4-byte frame offsets from byte 66 come first, so the sequence table starts at 66 + 8.
  // The count becomes 0xFFFF = 65535 against the 30000 entries written.
  made[66 + 8 + 2] = made[66 + 8 + 3] = 0xFF;  // sequence 0 now claims more entries than its table holds
  // Neither result is checked here: what counts is that decoding and asking for the length come
  // back quickly.
  for (const Bytes* b : {&file, &made}) {
    CCellImage img;
    std::string why;
    img.DecodeAbm(*b, &why);
    img.GetSequenceLength(0);
  }
  CCellImage img;
  ASSERT_EQ(img.DecodeAbm(made), 1);
  EXPECT_EQ(img.GetSequenceLength(0), 0);  // a record that does not fit its table is no sequence
  EXPECT_EQ(img.m_Frames[0].pix[0], 255);  // so nothing was cleared
}
