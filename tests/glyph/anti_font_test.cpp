// The glyph renderer over a rasteriser of known blocks: filter, advance, edges, special glyphs,
// cache and the font selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/anti_font.h"
#include "platform/cp932.h"
#include "platform/headless/headless.h"
#include "tests/glyph/fake_rasterizer.h"

namespace {

class AntiFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font.Init(nullptr, nullptr, &mmx);
    font.SetRasterizer(&fake);
    screen.assign(1280 * 720 * 4, 0);
  }
  // SetFont with both measured widths equal.
  void Select(int32_t h, int32_t width, const std::string& face = "IPAGothic", int32_t weight = FW_NORMAL) {
    fake.widths = {{0x815C, width}, {0x82A0, width}};
    font.SetFont(make_font("-", h, weight), nullptr);  // a change, so that the widths are measured again
    font.SetFont(make_font(face, h, weight), nullptr);
  }
  // Columns of row y whose blue byte was written.
  std::vector<int32_t> Marked(int32_t y) const {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < 1280; ++x)
      if (screen[(size_t(y) * 1280 + x) * 4] != 0) xs.push_back(x);
    return xs;
  }
  const uint8_t* Glyph(const std::string& bytes) {
    const uint8_t* bm = nullptr;
    int32_t code = bytes.size() == 2 ? (uint8_t(bytes[0]) << 8 | uint8_t(bytes[1])) : uint8_t(bytes[0]);
    font.GetGlyph(code, bytes.data(), &bm);
    return bm;
  }

  int32_t mmx = 1;
  CAntiFont font;
  FakeRasterizer fake;
  std::vector<uint8_t> screen;
};

TEST_F(AntiFontTest, AdvanceFromTheWiderOfTheTwoMeasuredCharacters) {
  struct Case {
    int32_t h;
    std::map<uint32_t, int32_t> widths;
    int32_t advance, bitmap_width;
  } cases[] = {
      {24, {{0x815C, 20}, {0x82A0, 20}}, 25, 32},  // narrower than the height: h + 1
      {24, {{0x815C, 30}, {0x82A0, 26}}, 30, 32},
      {24, {{0x815C, 22}, {0x82A0, 33}}, 33, 40},
      {24, {}, 25, 32},  // failed calls count as 0
      {16, {{0x815C, 16}, {0x82A0, 8}}, 16, 16},
  };
  for (const Case& c : cases) {
    fake.widths = c.widths;
    font.SetFont(make_font("IPAGothic", -c.h - 1), nullptr);  // a change, so the next one counts
    font.SetFont(make_font("IPAGothic", c.h), nullptr);
    EXPECT_EQ(font.Height(), c.h);
    EXPECT_EQ(font.Advance(), c.advance) << c.h;
    EXPECT_EQ(font.BitmapWidth(), c.bitmap_width) << c.h;
  }
}

TEST_F(AntiFontTest, FontIsMadeAtFourTimesTheHeightAndAnEqualRequestIsIgnored) {
  fake.widths = {{0x815C, 20}, {0x82A0, 20}};
  font.SetFont(make_font("IPAGothic", 24), nullptr);
  ASSERT_EQ(fake.selected.size(), 1u);
  EXPECT_EQ(fake.selected[0].lfHeight, -96);
  font.SetFont(make_font("ipagothic", -24), nullptr);  // same magnitude, face in another case
  EXPECT_EQ(fake.selected.size(), 1u);
  font.SetFont(make_font("IPAGothic", 24, FW_BOLD), nullptr);
  EXPECT_EQ(fake.selected.size(), 2u);
}

TEST_F(AntiFontTest, OverLargeHeightsWarnOncePerDistinctRequest) {
  plat::headless::Runner runner(plat::headless::Config{});
  runner.Install();
  auto boxes = [&] {
    int n = 0;
    for (const std::string& l : runner.LogLines())
      if (l.find("CAntiFont") != std::string::npos) ++n;
    return n;
  };
  struct Step {
    int32_t height;
    int32_t boxes_after;
    int32_t h;
  } steps[] = {{64, 0, 64}, {65, 1, 64}, {65, 1, 64}, {-80, 2, 64}, {-80, 2, 64}, {80, 2, 64}, {24, 2, 24}, {80, 3, 64}};
  fake.widths = {{0x815C, 20}, {0x82A0, 20}};
  for (const Step& s : steps) {
    font.SetFont(make_font("IPAGothic", s.height), nullptr);
    EXPECT_EQ(boxes(), s.boxes_after) << s.height;
    EXPECT_EQ(font.Height(), s.h);
    EXPECT_EQ(font.Font().lfHeight, -4 * s.h);
  }
}

TEST_F(AntiFontTest, ShadowThenWhiteWithMeiryoCorrections) {
  fake.mode = FakeRasterizer::Mode::Record;
  fake.descent = 21;  // e = 10
  struct Case {
    std::string face;
    std::string bytes;
    int32_t shift;  // e + d
  } cases[] = {
      {"IPAGothic", "\x82\x87", 0},  {SJ("メイリオ"), "\x82\xA0", 10}, {SJ("メイリオ"), "\x82\x70", 14},
      {SJ("メイリオ"), "\x82\x87", 18}, {SJ("メイリオ"), "\x82\x8A", 19}, {SJ("メイリオ"), "\x82\x99", 14},
  };
  for (const Case& c : cases) {
    Select(24, 20, c.face);
    fake.calls.clear();
    Glyph(c.bytes);
    ASSERT_EQ(fake.calls.size(), 3u);
    const int32_t expect[3][3] = {{0, 2, 0x808080}, {2, 0, 0x808080}, {2, 2, 0xFFFFFF}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(fake.calls[i].x, expect[i][0]);
      EXPECT_EQ(fake.calls[i].y, expect[i][1] - c.shift) << i;
      EXPECT_EQ(fake.calls[i].colour, uint32_t(expect[i][2]));
      EXPECT_EQ(fake.calls[i].bytes, c.bytes);
    }
  }
}

TEST_F(AntiFontTest, BoxFilterAveragesOnlyTheColumnsLeftOfTheAdvance) {
  // Every 4x4 block holds columns of red 0, 80, 160, 240.
  fake.mode = FakeRasterizer::Mode::Columns;
  Select(8, 10);  // a = 10, a8 = 16
  const uint8_t* bm = Glyph("\x82\xA0");
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t k = 0; k <= 6; ++k) EXPECT_EQ(bm[y * 16 + k], 120) << k;
    EXPECT_EQ(bm[y * 16 + 7], 80);   // three block columns: (0 + 80 + 160) / 3
    EXPECT_EQ(bm[y * 16 + 8], 40);   // two: (0 + 80) / 2
    EXPECT_EQ(bm[y * 16 + 9], 0);    // one: 0
    for (int32_t k = 10; k < 16; ++k) EXPECT_EQ(bm[y * 16 + k], 0);
  }
}

TEST_F(AntiFontTest, SamplesOutsideTheSurfaceReadAsZero) {
  fake.mode = FakeRasterizer::Mode::Columns;
  Select(16, 80);  // a8 = 80: coverage columns 64.. would read past the 256 surface columns
  const uint8_t* bm = Glyph("\x82\xA0");
  EXPECT_EQ(bm[63], 120);
  for (int32_t k = 64; k < 80; ++k) EXPECT_EQ(bm[k], 0) << k;
}

TEST_F(AntiFontTest, PenAdvancesByTheCharacterWidthRules) {
  struct Case {
    int32_t h, width;
    std::string text;
    std::vector<int32_t> starts;
  } cases[] = {
      {22, 24, "AA", {100, 113}},  // one-byte: (a >> 1) + 1
      {22, 25, "AA", {100, 113}},
      {22, 23, "AA", {100, 112}},
      {22, 24, "\x82\xA0" "A", {100, 124}},
      {22, 24, "\xF0\x40" "A", {100, 124}},  // the renderer's lead bytes run to 0xFE
  };
  for (const Case& c : cases) {
    Select(c.h, c.width);
    screen.assign(screen.size(), 0);
    font.DrawString(c.text.data(), 100, screen.data(), 0xFFFFFF, 50, static_cast<int32_t>(c.text.size()));
    EXPECT_EQ(Marked(50), c.starts) << c.text;  // one covered pixel at each glyph's origin
  }
}

TEST_F(AntiFontTest, ByteCountBoundsEveryRead) {
  Select(24, 20);
  struct Case {
    std::string text;
    int32_t count;
    size_t glyphs;
  } cases[] = {
      {"\x82\xA0" "A", 3, 2}, {"\x82\xA0" "A", 2, 1}, {"\x82", 1, 0}, {"A\x82", 2, 1},
      {"A@", 2, 1},           {"@", 1, 0},            {"\xFE", 1, 0}, {"", 0, 0},
  };
  for (const Case& c : cases) {
    // Exactly the counted bytes, so that a read past them is caught.
    auto heap = std::make_unique<char[]>(c.text.size() ? c.text.size() : 1);
    std::copy(c.text.begin(), c.text.end(), heap.get());
    screen.assign(screen.size(), 0);
    font.FreeCache();
    font.DrawString(heap.get(), 100, screen.data(), 0xFFFFFF, 50, c.count);
    EXPECT_EQ(font.CacheCount(), c.glyphs) << c.count;
    EXPECT_EQ(Marked(50).size(), c.glyphs) << c.count;
  }
}

TEST_F(AntiFontTest, GlyphsThatWouldTouchTheRightOrBottomEdgeAreSkipped) {
  Select(24, 20);  // a = 25, a8 = 32
  struct Case {
    int32_t x, y;
    bool drawn;
  } cases[] = {{1247, 100, true}, {1248, 100, false}, {1250, 100, false}, {100, 695, true}, {100, 696, false},
               {-1, 100, false},  {100, -3, false}};
  for (const Case& c : cases) {
    screen.assign(screen.size(), 0);
    font.DrawString("\x82\xA0", c.x, screen.data(), 0xFFFFFF, c.y, 2);
    bool any = false;
    for (uint8_t b : screen) any |= b != 0;
    EXPECT_EQ(any, c.drawn) << c.x << "," << c.y;
  }
  // The second glyph starts at 1223 + 25 and is left out.
  screen.assign(screen.size(), 0);
  font.DrawString("\x82\xA0\x82\xA0", 1223, screen.data(), 0xFFFFFF, 100, 4);
  EXPECT_EQ(Marked(100), std::vector<int32_t>{1223});
  screen.assign(screen.size(), 0);
  font.DrawString("AA\x82\xA0", 1200, screen.data(), 0xFFFFFF, 100, 4);
  EXPECT_EQ(Marked(100), (std::vector<int32_t>{1200, 1213, 1226}));
}

TEST_F(AntiFontTest, BlendPaths) {
  // One coverage pixel of 255 (dot) over a destination pixel of B 100, G 50, R 200, A 90.
  Select(24, 20);
  struct Case {
    int32_t mmx;
    uint8_t expect[4];
  } cases[] = {
      // COLORREF 0x00102030: B 0x10, G 0x20, R 0x30. MMX: d + ((c - d) * 127 >> 7), alpha too.
      {1, {16, 32, 49, 0}},
      // Scalar: d + ((c - d) * 255 >> 8), alpha kept.
      {0, {16, 32, 48, 90}},
  };
  for (const Case& c : cases) {
    mmx = c.mmx;
    uint8_t* p = &screen[(size_t(40) * 1280 + 300) * 4];
    p[0] = 100, p[1] = 50, p[2] = 200, p[3] = 90;
    p[4] = 7;  // its neighbour has coverage 0: left alone on both paths
    font.DrawString("A", 300, screen.data(), 0x00102030, 40, 1);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(p[b], c.expect[b]) << c.mmx << " byte " << b;
    EXPECT_EQ(p[4], 7);
    EXPECT_EQ(p[7], 0);
  }
}

TEST_F(AntiFontTest, AtSignSequencesDrawTheTwoSpecialGlyphs) {
  Select(22, 20);
  fake.calls.clear();
  const uint8_t* g1 = Glyph("@1");
  const uint8_t* g0 = Glyph("@0");
  const uint8_t* gx = Glyph("@x");
  EXPECT_TRUE(fake.calls.empty());  // neither comes from the font
  const size_t n = size_t(font.Height()) * size_t(font.BitmapWidth());
  EXPECT_EQ(std::vector<uint8_t>(g0, g0 + n), std::vector<uint8_t>(gx, gx + n));
  EXPECT_NE(std::vector<uint8_t>(g0, g0 + n), std::vector<uint8_t>(g1, g1 + n));
  EXPECT_EQ(font.CacheCount(), 3u);
  // A full-strength pixel after the half-strength shadows: 253 on the MMX path, 254 scalar.
  auto peak = [&](const uint8_t* g) { return *std::max_element(g, g + n); };
  EXPECT_EQ(peak(g0), 253);
  EXPECT_EQ(peak(g1), 253);
  mmx = 0;
  font.FreeCache();
  EXPECT_EQ(peak(Glyph("@0")), 254);
}

TEST_F(AntiFontTest, CacheHitsPerCodeSizeFaceAndWeight) {
  Select(24, 20);
  Glyph("\x82\xA0");
  Glyph("\x82\xA0");
  EXPECT_EQ(font.BuildCount(), 1u);
  Select(24, 20, "IPAMincho");
  Glyph("\x82\xA0");
  EXPECT_EQ(font.BuildCount(), 2u);
  Select(24, 20, "ipagothic");  // the face compares without regard to case
  Glyph("\x82\xA0");
  EXPECT_EQ(font.BuildCount(), 2u);
  Select(20, 20);
  Glyph("\x82\xA0");
  EXPECT_EQ(font.BuildCount(), 3u);
  Select(24, 20, "IPAGothic", FW_BOLD);  // weight is part of the key
  Glyph("\x82\xA0");
  EXPECT_EQ(font.BuildCount(), 4u);
  EXPECT_EQ(font.CacheCount(), 4u);
  EXPECT_EQ(font.CacheBytes(), 3u * 24 * 32 + 24 * 24);  // h = 20: 24 rows of a8 = 24
}

TEST_F(AntiFontTest, TwoWeightsOfOneFaceAndSizeGiveTwoGlyphs) {
  // The fake strokes a bold font twice as wide: each weight must come back with its own shape,
  // also when the other weight's glyph of the same character is cached.
  const std::string a = "\x82\xA0";
  Select(24, 20);
  const std::vector<uint8_t> normal(Glyph(a), Glyph(a) + 2);
  Select(24, 20, "IPAGothic", FW_BOLD);
  const std::vector<uint8_t> bold(Glyph(a), Glyph(a) + 2);
  Select(24, 20);
  const std::vector<uint8_t> normal_again(Glyph(a), Glyph(a) + 2);
  EXPECT_EQ(normal, (std::vector<uint8_t>{255, 0}));
  EXPECT_EQ(bold, (std::vector<uint8_t>{255, 255}));
  EXPECT_EQ(normal_again, normal);
  EXPECT_EQ(font.BuildCount(), 2u);
}

TEST_F(AntiFontTest, RepeatedRequestsBuildOnlyWhatTheKeyAsks) {
  // Requests in a row, as an outlined cell makes them: each step a glyph, a font, a flush or a
  // reset, and the number of builds after it.
  enum Step { kA, kB, kOtherSize, kFirstFont, kFlush, kReset };
  struct Case {
    std::vector<Step> steps;
    uint64_t builds;
  } cases[] = {
      {{kA, kA, kA}, 1},
      {{kA, kB, kA, kB}, 2},
      {{kA, kOtherSize, kA, kFirstFont, kA}, 2},
      {{kA, kFlush, kA, kA}, 2},
      {{kA, kReset, kFirstFont, kA}, 1},  // a reset forgets the builds too
  };
  for (const Case& c : cases) {
    font.Reset();
    font.Init(nullptr, nullptr, &mmx);
    Select(24, 20);
    const uint8_t* last = nullptr;
    for (Step s : c.steps) {
      switch (s) {
        case kA: last = Glyph("\x82\xA0"); break;
        case kB: last = Glyph("\x82\xA2"); break;
        case kOtherSize: Select(20, 20); break;
        case kFirstFont: Select(24, 20); break;
        case kFlush: font.FreeCache(); break;
        case kReset: font.Reset(); font.Init(nullptr, nullptr, &mmx); break;
      }
    }
    EXPECT_EQ(font.BuildCount(), c.builds) << c.steps.size();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last[0], 255);  // the fake's block at the glyph origin, from a live bitmap
  }
}

TEST_F(AntiFontTest, CacheIsFlushedWholeOnceItHoldsMoreThanOneMegabyte) {
  Select(64, 250);  // a8 = 256: 16,384 bytes a glyph, so 64 glyphs hold exactly 1 MiB
  char text[2] = {'\x88', 0};
  for (int i = 0; i < 65; ++i) {
    text[1] = static_cast<char>(0x40 + i);
    Glyph(std::string(text, 2));
  }
  EXPECT_EQ(font.CacheCount(), 65u);  // 1 MiB is not more than 1 MiB: the 65th still appends
  EXPECT_EQ(font.CacheBytes(), 65u * 16384);
  text[1] = '\x40';
  Glyph(std::string(text, 2));  // a hit changes nothing
  EXPECT_EQ(font.CacheCount(), 65u);
  text[1] = static_cast<char>(0x40 + 65);
  Glyph(std::string(text, 2));
  EXPECT_EQ(font.CacheCount(), 1u);
  EXPECT_EQ(font.BuildCount(), 66u);
  text[1] = '\x40';
  Glyph(std::string(text, 2));  // gone with the flush
  EXPECT_EQ(font.BuildCount(), 67u);
}

}  // namespace
