// The font service and the renderer with a real font. One face is pinned (IPAGothic, from
// fonts-ipafont-gothic) so that the pixels are the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/anti_font.h"
#include "platform/cp932.h"
#include "platform/font.h"
#include "platform/font_list.h"
#include "platform/png.h"
#include "tests/glyph/fake_rasterizer.h"

namespace {

uint64_t fnv1a(const std::vector<uint8_t>& v) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : v) h = (h ^ b) * 0x100000001b3ull;
  return h;
}

TEST(FontList, OffersTheInstalledFixedPitchJapaneseFaces) {
  EnumJapaneseFonts();
  ASSERT_GT(g_nFontCount, 0);
  int32_t gothic = FindFontIndex(SJ("IPAゴシック"));
  EXPECT_GE(gothic, 0);
  EXPECT_EQ(FindFontIndex(SJ("IPA Pゴシック")), -1);  // proportional
  EXPECT_EQ(FindFontIndex(SJ("ipaゴシック")), -1);    // exact bytes
  std::vector<std::string> names(g_apszFontList.begin(), g_apszFontList.begin() + g_nFontCount);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (const std::string& n : names) EXPECT_NE(n[0], '@');
  std::string out;
  EXPECT_EQ(GetFontName(gothic, out), 1);
  EXPECT_EQ(out, SJ("IPAゴシック"));
  EXPECT_EQ(GetFontName(g_nFontCount, out), 0);
  EXPECT_EQ(GetFontName(-1, out), 0);
  ReleaseFontList();
  EXPECT_EQ(FindFontIndex(SJ("IPAゴシック")), -1);
}

TEST(FontList, TakesFacesAsTheEnumerationProcedureDoes) {
  std::vector<std::string> list(kFontListBlocks);
  g_nFontCount = 0;
  struct Case {
    plat::FontFamily f;
    bool taken;
  } cases[] = {
      {{SJ("ＭＳ ゴシック"), TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, FIXED_PITCH}, true},
      {{SJ("@ＭＳ ゴシック"), TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, FIXED_PITCH}, false},
      {{SJ("メイリオ"), TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, VARIABLE_PITCH}, true},
      {{SJ("ＭＳ Ｐゴシック"), TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, VARIABLE_PITCH}, false},
      {{"Terminal", 0, SHIFTJIS_CHARSET, FIXED_PITCH}, false},
      {{"Courier New", TRUETYPE_FONTTYPE, 0, FIXED_PITCH}, false},
  };
  for (const Case& c : cases) {
    int32_t before = g_nFontCount;
    EXPECT_EQ(FontEnumProc(c.f, list), 1);
    EXPECT_EQ(g_nFontCount - before, c.taken ? 1 : 0) << c.f.name;
  }
  plat::FontFamily f{"X", TRUETYPE_FONTTYPE, SHIFTJIS_CHARSET, FIXED_PITCH};
  for (int i = 0; i < 5000; ++i) FontEnumProc(f, list);
  EXPECT_EQ(g_nFontCount, kFontListMaxNames);
  g_nFontCount = 0;
}

// A face that is not installed here (a setting from another machine) is drawn in the default
// face, and the player is told once however often it is asked for.
TEST(FontService, AFaceThatIsNotInstalledFallsBackToTheDefaultFaceOnce) {
  testing::internal::CaptureStderr();
  for (int32_t weight : {FW_NORMAL, FW_BOLD, FW_NORMAL}) {
    plat::ResolvedFace rf;
    ASSERT_TRUE(plat::resolve_face(SJ("ＱＯＲ架空ゴシック"), weight, false, rf));
    EXPECT_EQ(rf.family, "IPAGothic");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  size_t told = 0;
  for (size_t at = err.find("not installed"); at != std::string::npos; at = err.find("not installed", at + 1)) ++told;
  EXPECT_EQ(told, 1u) << err;
  EXPECT_NE(err.find("ＱＯＲ架空ゴシック"), std::string::npos) << err;
}

TEST(FontService, WindowsFaceNamesMapToInstalledJapaneseFonts) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"}, {"MS Gothic", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"メイリオ", "IPAPGothic"},     {"IPAGothic", "IPAGothic"}, {"IPAゴシック", "IPAGothic"},
  };
  for (const Case& c : cases) {
    plat::ResolvedFace rf;
    ASSERT_TRUE(plat::resolve_face(SJ(c.face), FW_NORMAL, false, rf)) << c.face;
    EXPECT_EQ(rf.family, c.family) << c.face;
  }
  plat::ResolvedFace any;
  ASSERT_TRUE(plat::resolve_face("No Such Face", FW_NORMAL, false, any));  // any Japanese font
  EXPECT_FALSE(any.file.empty());
  plat::ResolvedFace bold;
  ASSERT_TRUE(plat::resolve_face(SJ("ＭＳ ゴシック"), FW_BOLD, false, bold));
  EXPECT_TRUE(bold.embolden);  // IPAGothic has no bold style
}

TEST(FontService, MetricsWidthsAndOutlines) {
  auto f = plat::Font::Create(make_font("IPAGothic", -96));
  ASSERT_TRUE(f);
  const TEXTMETRICA& tm = f->Metrics();
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GE(tm.tmHeight, 96);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
  EXPECT_EQ(plat::sjis_code_to_unicode(0x815C), U'\u2015');
  EXPECT_EQ(plat::sjis_code_to_unicode(0x82A0), U'\u3042');
  EXPECT_EQ(plat::sjis_code_to_unicode(0x41), U'A');
  EXPECT_EQ(plat::sjis_code_to_unicode(0x4142), 0u);  // two characters, not one
  ABC bar, a;
  ASSERT_TRUE(f->CharABCWidths(0x815C, bar));
  ASSERT_TRUE(f->CharABCWidths(0x82A0, a));
  EXPECT_GT(bar.abcB, 60u);
  EXPECT_EQ(int64_t(a.abcA) + a.abcB + a.abcC, 96);  // full width: one em
  auto cell = plat::Font::Create(make_font("IPAGothic", 24));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->Metrics().tmHeight, 24);  // a positive height is the cell height

  GLYPHMETRICS gm;
  uint32_t size = cell->GlyphOutline(0x81A1, GGO_GRAY4_BITMAP, &gm, 0, nullptr);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(size, ((gm.gmBlackBoxX + 3) & ~3u) * gm.gmBlackBoxY);
  std::vector<uint8_t> buf(size);
  EXPECT_EQ(cell->GlyphOutline(0x81A1, GGO_GRAY4_BITMAP, &gm, size, buf.data()), size);
  EXPECT_EQ(*std::max_element(buf.begin(), buf.end()), 16);  // a filled square reaches the top level
  EXPECT_EQ(cell->GlyphOutline(0x81A1, GGO_GRAY4_BITMAP, &gm, size - 1, buf.data()), GDI_ERROR);
  EXPECT_EQ(cell->GlyphOutline(0x81A1, 1, &gm, 0, nullptr), GDI_ERROR);
}

TEST(FontService, TextOutDrawsTheColourWithAlphaZeroAndAtSignsAsThemselves) {
  auto f = plat::Font::Create(make_font("IPAGothic", 24));
  ASSERT_TRUE(f);
  std::vector<uint8_t> screen(1280 * 720 * 4, 0x55);
  std::string at1 = "@1";
  ScreenTextOut(*f, screen.data(), 10, 10, at1.data(), at1.size(), 0x00112233);
  int covered = 0, other = 0;
  int32_t right = 0;
  for (int32_t y = 0; y < 720; ++y)
    for (int32_t x = 0; x < 1280; ++x) {
      const uint8_t* p = &screen[(size_t(y) * 1280 + x) * 4];
      if (p[0] == 0x11 && p[1] == 0x22 && p[2] == 0x33 && p[3] == 0) {
        ++covered;
        right = std::max(right, x);
        EXPECT_TRUE(y >= 10 && y < 34);
      } else if (p[0] != 0x55 || p[3] != 0x55) {
        ++other;
      }
    }
  EXPECT_GT(covered, 20);
  EXPECT_EQ(other, 0);      // monochrome: nothing between the colour and the background
  EXPECT_GT(right, 10 + 12);  // two half-width characters, not one special glyph
  // Clipped at every edge.
  ScreenTextOut(*f, screen.data(), 1275, 710, at1.data(), at1.size(), 0);
  ScreenTextOut(*f, screen.data(), -5, -8, at1.data(), at1.size(), 0);
}

// A paragraph through the real renderer: its hash is pinned, and a picture of both blend
// paths is written for looking at.
class RealGlyphs : public ::testing::Test {
 protected:
  std::vector<uint8_t> Draw(int32_t use_mmx, int32_t height, const std::vector<std::string>& lines, int32_t y0,
                            std::vector<uint8_t> screen) {
    int32_t mmx = use_mmx;
    CAntiFont font;
    font.Init(nullptr, nullptr, &mmx);
    LOGFONTA lf = make_font("IPAGothic", height);
    auto reference = plat::Font::Create(lf);
    font.SetFont(lf, reference.get());
    int32_t y = y0;
    for (const std::string& l : lines) {
      std::string s = SJ(l);
      font.DrawString(s.data(), 40, screen.data(), 0x00FFFFFF, y, static_cast<int32_t>(s.size()));
      font.DrawString(s.data(), 40, screen.data(), 0x0040C0FF, y + 3 * height / 2 * static_cast<int32_t>(lines.size()) + 20,
                      static_cast<int32_t>(s.size()));
      y += height * 3 / 2;
    }
    return screen;
  }
};

TEST_F(RealGlyphs, SampleLineRendersToItsPinnedHash) {
  std::vector<uint8_t> black(1280 * 720 * 4, 0);
  std::vector<std::string> line = {"吾輩は猫である。名前はまだ無い。@0ABCxyz―「あ」@1"};
  std::vector<uint8_t> mmx = Draw(1, 24, line, 20, black);
  std::vector<uint8_t> scalar = Draw(0, 24, line, 20, black);
  EXPECT_NE(mmx, scalar);
  EXPECT_EQ(fnv1a(mmx), 0xdb8bb47996c463e2ull) << std::hex << fnv1a(mmx);
  EXPECT_EQ(fnv1a(scalar), 0x4aa08db9e72d6f89ull) << std::hex << fnv1a(scalar);
}

TEST_F(RealGlyphs, ParagraphPicture) {
  // A dark blue gradient, so that both blend paths show how they treat the background.
  std::vector<uint8_t> bg(1280 * 720 * 4);
  for (int32_t y = 0; y < 720; ++y)
    for (int32_t x = 0; x < 1280; ++x) {
      uint8_t* p = &bg[(size_t(y) * 1280 + x) * 4];
      p[0] = static_cast<uint8_t>(80 + y / 8), p[1] = static_cast<uint8_t>(30 + x / 40), p[2] = 20, p[3] = 255;
    }
  std::vector<std::string> para = {
      "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。@0",
      "「ねえ、聞いて」と彼女は言った。――今日は、いい天気ですね@1 ABC abc 123",
      "特殊記号：@0 ハート、@1 音符。全角ＡＢＣ ｇｊｐｑｙ、半角 gjpqy。",
  };
  std::vector<uint8_t> both = Draw(1, 24, para, 30, bg);
  std::vector<uint8_t> scalar = Draw(0, 24, para, 30, bg);
  // The upper (white) copy from the MMX path, the lower (orange) one from the scalar path.
  size_t half = size_t(30 + 24 * 3 / 2 * 4 + 10) * 5120;
  std::copy(scalar.begin() + half, scalar.end(), both.begin() + half);
  std::string path = std::string(QOR_BIN_DIR) + "/../glyph_paragraph.png";
  EXPECT_TRUE(plat::write_png(path, both.data(), 1280, 720, 5120, false));
  // And a part of it four times larger, to see the edges and the shadows.
  std::vector<uint8_t> zoom(320 * 4 * 120 * 4 * 4);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 1280; ++x)
      std::copy_n(&both[(size_t(60 + y / 4) * 1280 + 640 + x / 4) * 4], 4, &zoom[(size_t(y) * 1280 + x) * 4]);
  EXPECT_TRUE(plat::write_png(std::string(QOR_BIN_DIR) + "/../glyph_paragraph_zoom.png", zoom.data(), 1280, 480, 5120,
                              false));
}

}  // namespace
