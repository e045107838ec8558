// The graphics loader: where a name is found, how each kind lands in the sprite, block reuse,
// full-screen planes, the tone, failures, and the export of graphic files.
#include "tests/scene/sprite_fixture.h"

namespace {

class Loader : public SceneTest {};

// Bottom-up rows of exactly 3 x w bytes, as the sprite loader reads them.
Bytes Abm24(int w, int h, uint8_t b) { return WriteAbm24(w, h, SceneTest::Solid(w, h, b, 2, 3, 255), true, false); }

uint8_t Blue(const CSprite& s) { return s.m_Pixels.empty() ? 0 : s.m_Pixels[0]; }

// What a failed load must leave as it was: the picture and everything that says how to draw it.
struct Picture {
  int8_t kind, cells;
  int16_t w, h;
  uint16_t frames, groups;
  Bytes pixels, alpha, palette;
  std::vector<Bytes> frame_pixels;
  size_t group_recs;
  std::string name;
  explicit Picture(const CSprite& s)
      : kind(s.m_cKind), cells(s.m_cCellsM1), w(s.m_sWidth), h(s.m_sHeight), frames(s.m_wFrames),
        groups(s.m_wGroups), pixels(s.m_Pixels), alpha(s.m_Alpha), palette(s.m_Palette),
        group_recs(s.m_GroupRecs.size()), name(s.m_szName) {
    for (const CellFrame& f : s.m_FrameTable) frame_pixels.push_back(f.pix);
  }
  bool operator==(const Picture&) const = default;
};

// The part of the screen that drawing cell 0 or 1 of two at (x, y) may change, clipped to it:
// the image's box, or for group animations the boxes of the base frame and of every group.
RECT Reach(const CSprite& s, int32_t x, int32_t y) {
  int64_t l = INT64_MAX, t = INT64_MAX, r = INT64_MIN, b = INT64_MIN;
  auto add = [&](int64_t x0, int64_t y0, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0) return;
    l = std::min(l, x0), t = std::min(t, y0), r = std::max(r, x0 + w), b = std::max(b, y0 + h);
  };
  if (s.m_cKind == 2) {
    for (size_t g = 0; g < s.m_GroupRecs.size() && (g == 0 || g < s.m_wGroups); ++g) {
      const CGroupRec& rec = s.m_GroupRecs[g];
      add(g == 0 ? x : int64_t(x) + rec.m_nX, g == 0 ? y : int64_t(y) + rec.m_nY, rec.m_nW, rec.m_nH);
    }
  } else {
    add(x, y, s.m_sWidth, s.IsFrameSet() ? s.m_sHeight : s.m_sHeight / 2);
  }
  if (l > r) return RECT{};
  return RECT{int32_t(std::clamp<int64_t>(l, 0, 1280)), int32_t(std::clamp<int64_t>(t, 0, 720)),
              int32_t(std::clamp<int64_t>(r, 0, 1280)), int32_t(std::clamp<int64_t>(b, 0, 720))};
}

// One row of a pixel no picture here holds, to fill the screen with and to compare it against.
const Bytes& MarkRow() {
  static const Bytes row = [] {
    Bytes r(1280 * 4);
    for (size_t i = 0; i < r.size(); i += 4) r[i] = 11, r[i + 1] = 22, r[i + 2] = 33, r[i + 3] = 44;
    return r;
  }();
  return row;
}
void Mark(VirtualScreen* vs) {
  for (int y = 0; y < 720; ++y) std::memcpy(vs->m_pcBits + size_t(y) * 5120, MarkRow().data(), 5120);
}
// Whether every pixel outside the rectangle still holds the mark.
bool MarkedOutside(VirtualScreen* vs, const RECT& in) {
  const uint8_t* mark = MarkRow().data();
  for (int y = 0; y < 720; ++y) {
    const uint8_t* row = vs->m_pcBits + size_t(y) * 5120;
    if (y < in.top || y >= in.bottom || in.left >= in.right) {
      if (std::memcmp(row, mark, 5120) != 0) return false;
    } else if (std::memcmp(row, mark, size_t(in.left) * 4) != 0 ||
               std::memcmp(row + size_t(in.right) * 4, mark, size_t(1280 - in.right) * 4) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

TEST_F(Loader, ExtensionOrderAndLooseBeforeArchive) {
  struct Case {
    std::vector<std::string> loose;      // loose files present (each is a 2x2 kind-24 image)
    std::vector<std::string> members;    // archive members
    std::string ask;
    uint8_t expect;                      // the blue byte of the winner: its index in loose, then 10 + members
  } cases[] = {
      {{"a.abm", "a.bmp", "a.cmp"}, {}, "a", 0},
      {{"a.bmp", "a.cmp"}, {}, "a", 0},
      {{"a.cmp"}, {"a.abm"}, "a", 0},       // a loose .cmp wins over an archive .abm
      {{}, {"a.bmp", "a.abm"}, "a", 11},    // the archive in the same order
      {{}, {"a.cmp"}, "a", 10},
      {{"a.abm"}, {}, "A", 0},              // loose names match without regard to case
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(m_dir / "grp");
    std::filesystem::create_directories(m_dir / "grp");
    for (size_t i = 0; i < c.loose.size(); ++i) {
      Bytes img = c.loose[i].ends_with(".bmp") ? WriteBmp24(2, 2, Solid(2, 2, uint8_t(i), 2, 3, 255), true)
                                                : Abm24(2, 2, uint8_t(i));
      Loose(c.loose[i], c.loose[i].ends_with(".cmp") ? HuffmanEncode(img) : img);
    }
    std::vector<VkpMember> m;
    for (size_t i = 0; i < c.members.size(); ++i) {
      Bytes img = c.members[i].ends_with(".bmp") ? WriteBmp24(2, 2, Solid(2, 2, uint8_t(10 + i), 2, 3, 255), true)
                                                  : Abm24(2, 2, uint8_t(10 + i));
      m.push_back({c.members[i], c.members[i].ends_with(".cmp") ? HuffmanEncode(img) : img});
    }
    Archive(m);
    CSprite s;
    ASSERT_TRUE(LoadGraphic(&s, c.ask, 0, g_pArcGrp, 0, 0)) << c.ask;
    EXPECT_EQ(Blue(s), c.expect) << c.loose.size() << " " << c.members.size();
    EXPECT_EQ(s.m_szName, c.ask);  // stored as asked, without the extension
    EXPECT_EQ(s.m_cKind, 24);
  }
}

TEST_F(Loader, NameWithDotIsTriedAsGivenOnly) {
  Loose("pic.abm", Abm24(2, 2, 7));
  Loose("pic.abm.abm", Abm24(2, 2, 9));
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, "pic.abm", 0, nullptr, 0, 0));
  EXPECT_EQ(Blue(s), 7);
  EXPECT_FALSE(LoadGraphic(&s, "none.abm", 0, nullptr, 0, 0));
  EXPECT_EQ(Blue(s), 7);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"[ファイルオープンエラー] 不正なグラフィック指定：none.abm"});
}

TEST_F(Loader, SameKindAndSizeKeepsThePixelBlock) {
  Loose("full.abm", Abm24(1280, 720, 1));
  Loose("full2.abm", Abm24(1280, 720, 2));
  Loose("short.abm", Abm24(1280, 719, 3));
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, "full", 0, nullptr, 0, 0));
  const uint8_t* block = s.m_Pixels.data();
  ASSERT_TRUE(LoadGraphic(&s, "full2", 0, nullptr, 0, 0));
  EXPECT_EQ(s.m_Pixels.data(), block);
  EXPECT_EQ(Blue(s), 2);
  ASSERT_TRUE(LoadGraphic(&s, "short", 0, nullptr, 0, 0));
  EXPECT_EQ(s.m_sHeight, 719);
  EXPECT_EQ(s.m_Pixels.size(), size_t(1280) * 719 * 4);
  EXPECT_EQ(Blue(s), 3);
}

TEST_F(Loader, RulePlanesBecomeFullScreen) {
  // A 640 x 360 mask scales up; a 1280 x 720 bottom-up bitmap is turned upright row for row.
  Bytes small(640 * 360);
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x) small[size_t(y) * 640 + x] = uint8_t(x / 4 + y);
  Loose("small.msk", WriteMsk(640, 360, small));
  Bytes big(1280 * 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) big[size_t(y) * 1280 + x] = uint8_t(y * 3 + x);
  Loose("big.bmp", WriteBmp8(1280, 720, Grey(0), big, true));
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, "small.msk", 6, nullptr, 0, 0));
  EXPECT_EQ(s.m_cKind, 8);
  EXPECT_EQ(s.m_sWidth, 1280);
  EXPECT_EQ(s.m_sHeight, 720);
  ASSERT_EQ(s.m_Pixels.size(), size_t(1280) * 720);
  // Plane pixel (2x, 2y) samples small (x, y) as the file holds it (rows as stored in the .msk).
  for (auto [x, y] : {std::pair{0, 0}, {100, 50}, {639, 359}, {321, 17}})
    EXPECT_EQ(s.m_Pixels[size_t(2 * y) * 1280 + size_t(2 * x)], small[size_t(359 - y) * 640 + size_t(x)]) << x << "," << y;
  ASSERT_TRUE(LoadGraphic(&s, "big.bmp", 6, nullptr, 0, 0));
  for (auto [x, y] : {std::pair{0, 0}, {1279, 719}, {640, 11}})
    EXPECT_EQ(s.m_Pixels[size_t(y) * 1280 + size_t(x)], big[size_t(y) * 1280 + size_t(x)]);
  // Only 8-bit planes are masks.
  Loose("colour.abm", Abm24(4, 4, 5));
  EXPECT_FALSE(LoadGraphic(&s, "colour", 6, nullptr, 0, 0));
  EXPECT_EQ(s.m_szName, "big.bmp");
}

TEST_F(Loader, EightBitBitmapExpandedOrKeptPalettised) {
  Bytes idx = {0, 1, 2, 3, 4, 5};  // 3 x 2, rows padded in the file
  Loose("pal.bmp", WriteBmp8(3, 2, Grey(0), idx, true));
  CSprite kept, wide;
  ASSERT_TRUE(LoadGraphic(&kept, "pal.bmp", 0, nullptr, 0, 0));
  EXPECT_EQ(kept.m_cKind, 8);
  EXPECT_EQ(kept.m_Pixels, idx);
  ASSERT_EQ(kept.m_Palette.size(), 1024u);
  EXPECT_EQ(kept.m_Palette[5 * 4], 5);
  ASSERT_TRUE(LoadGraphic(&wide, "pal.bmp", 0, nullptr, 1, 1));
  EXPECT_EQ(wide.m_cKind, 24);
  ASSERT_EQ(wide.m_Pixels.size(), 24u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(wide.m_Pixels[i * 4], i);
    EXPECT_EQ(wide.m_Pixels[i * 4 + 3], 255);
  }
}

TEST_F(Loader, ToneIsAppliedOnlyWithTheFlagAndAType) {
  Loose("c.abm", WriteAbm32(2, 1, Bytes{255, 0, 0, 255, 0, 0, 255, 128}));
  CSprite s;
  g_nToneType = 0;
  ASSERT_TRUE(LoadGraphic(&s, "c", 1, nullptr, 1, 1));
  EXPECT_EQ(s.m_Pixels, (Bytes{255, 0, 0, 255, 0, 0, 255, 128}));
  g_nToneType = 1;
  ASSERT_TRUE(LoadGraphic(&s, "c", 1, nullptr, 0, 1));
  EXPECT_EQ(s.m_Pixels[0], 255);
  ASSERT_TRUE(LoadGraphic(&s, "c", 1, nullptr, 1, 1));
  EXPECT_EQ(s.m_Pixels, (Bytes{150, 150, 150, 255, 27, 27, 27, 128}));
}

TEST_F(Loader, FrameSetsKeepTheirTables) {
  std::vector<AbmFrame> frames(3);
  for (int k = 0; k < 3; ++k) frames[size_t(k)].bgra = Solid(4, 2, uint8_t(10 * k), 0, 0, 255);
  Loose("anim.abm", WriteAbmFrames(1, 4, 2, 1, frames, {{0, 0, {0, 2, 1}}}));
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, "anim", 1, nullptr, 0, 0));
  EXPECT_EQ(s.m_cKind, 1);
  EXPECT_EQ(s.m_wFrames, 3);
  EXPECT_EQ(s.m_wGroups, 1);
  EXPECT_EQ(s.m_sHeight, 2);
  ASSERT_EQ(s.m_Pixels.size(), 3u * 4 * 2 * 4);
  EXPECT_EQ(s.m_Pixels[2 * 32], 20);
  EXPECT_EQ(GetSequenceLength(&s, 0), 3);
  EXPECT_EQ(GetSequenceItem(&s, 0, 1), 2);

  // Kind 2: group 0 the face, group 1 a lip-sync mouth, group 2 a plain loop.
  std::vector<AbmFrame> f2 = {{0, 0, 8, 8, 0, Solid(8, 8, 1, 1, 1, 255)},
                              {2, 4, 4, 2, 1, Solid(4, 2, 2, 2, 2, 255)},
                              {1, 1, 2, 2, 2, Solid(2, 2, 3, 3, 3, 255)}};
  Loose("face.abm", WriteAbmFrames(2, 8, 8, 3, f2, {{0, 0, {0}}, {0, 2, {1, 0}}, {0, 0, {2, 0}}}));
  ASSERT_TRUE(LoadGraphic(&s, "face", 1, nullptr, 0, 0));
  EXPECT_EQ(s.m_cKind, 2);
  ASSERT_EQ(s.m_GroupRecs.size(), 3u);
  EXPECT_EQ(s.m_GroupRecs[1].m_bRunning, 0);  // lip sync waits for a voice
  EXPECT_EQ(s.m_GroupRecs[2].m_bRunning, 1);
  EXPECT_EQ(s.m_GroupRecs[1].m_sCount, 2);
  CellRect r;
  ASSERT_TRUE(GetGroupRect(&s, 1, &r));
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.w, 4);
  EXPECT_FALSE(GetGroupRect(&s, 3, &r));
  EXPECT_EQ(s.m_FrameTable.size(), 3u + 2u);  // frames, then a rest image per group from 1
}

TEST_F(Loader, BrokenFilesGiveTheBoxAndLeaveTheSprite) {
  Loose("good.abm", Abm24(2, 2, 4));
  Bytes trunc = Abm24(64, 64, 1);
  trunc.resize(200);
  Loose("trunc.abm", trunc);
  Bytes huge = Abm24(2, 2, 1);
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  Loose("huge.abm", huge);
  Bytes kind = Abm24(2, 2, 1);
  kind[28] = 17;
  Loose("kind.abm", kind);
  Loose("packed.cmp", Bytes{1, 2, 3, 4, 5});
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, "good", 0, nullptr, 0, 0));
  for (const char* bad : {"trunc", "huge", "kind", "packed"}) {
    EXPECT_FALSE(LoadGraphic(&s, bad, 0, nullptr, 0, 0)) << bad;
    EXPECT_EQ(s.m_szName, "good");
    EXPECT_EQ(Blue(s), 4);
  }
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0], "[ファイルリードエラー] 不正なグラフィック指定：trunc");
  // Names that would leave the folder are not looked up.
  EXPECT_FALSE(LoadGraphic(&s, "..\\good", 0, nullptr, 0, 0));
}

TEST_F(Loader, ExportWritesTheBaseNameOnceUnderSaveBmp) {
  Bytes img = Abm24(2, 2, 6);
  Loose("sub/ev.abm", img);
  Archive({{"arc.bmp", WriteBmp24(2, 2, Solid(2, 2, 1, 1, 1, 255), true)}});
  EXPECT_TRUE(ExportGraphic("sub\\ev", g_pArcGrp));
  auto written = plat::read_file((m_dir / "save" / "bmp" / "ev.abm").string());
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, img);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "save" / "bmp" / "sub"));
  // No overwrite of a file already there.
  Put(m_dir / "save" / "bmp" / "arc.bmp", Bytes{9});
  EXPECT_TRUE(ExportGraphic("arc", g_pArcGrp));
  EXPECT_EQ(*plat::read_file((m_dir / "save" / "bmp" / "arc.bmp").string()), Bytes{9});
  EXPECT_FALSE(ExportGraphic("..\\..\\etc\\passwd", g_pArcGrp));
  EXPECT_FALSE(ExportGraphic("nothing", g_pArcGrp));
  EXPECT_EQ(Boxes().back(), "[ファイルオープンエラー] 不正なグラフィック指定：nothing");
}

// 表 and 示 end in the byte 0x5C; the name is one file, on disk in CP932 or in UTF-8.
TEST_F(Loader, ShiftJisNamesWithABackslashByteLoadAndExportWhole) {
  Loose(SJ("表示.abm"), Abm24(2, 2, 5));
  Loose("十能.abm", Abm24(2, 2, 6));
  CSprite s;
  ASSERT_TRUE(LoadGraphic(&s, SJ("表示"), 0, nullptr, 0, 0));
  EXPECT_EQ(Blue(s), 5);
  ASSERT_TRUE(LoadGraphic(&s, SJ("十能"), 0, nullptr, 0, 0));
  EXPECT_EQ(Blue(s), 6);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(ExportGraphic(SJ("表示"), nullptr));
  EXPECT_TRUE(std::filesystem::exists(m_dir / "save" / "bmp" / SJ("表示.abm")));
}

TEST_F(Loader, ALooseImageThatLinksOutOfTheGameIsMissing) {
  const std::filesystem::path outside = m_dir.string() + "_outside";
  Put(outside / "secret.abm", Abm24(2, 2, 9));
  std::filesystem::create_symlink(outside / "secret.abm", m_dir / "grp" / "leak.abm");
  plat::invalidate_path_cache();
  CSprite s;
  EXPECT_FALSE(LoadGraphic(&s, "leak", 0, nullptr, 0, 0));
  EXPECT_FALSE(ExportGraphic("leak", nullptr));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "save" / "bmp" / "leak.abm"));
  EXPECT_EQ(Boxes(), std::vector<std::string>(2, "[ファイルオープンエラー] 不正なグラフィック指定：leak"));
  std::filesystem::remove_all(outside);
}

TEST_F(Loader, PalettisedWithAlphaKeepsItsPaletteAndDraws) {
  Bytes pal(1024, 0);
  pal[7 * 4] = 70, pal[7 * 4 + 1] = 71, pal[7 * 4 + 2] = 72;
  Loose("m8.abm", WriteAbmM8(2, 1, pal, Bytes{7, 7}, Bytes{255, 0}));
  MakeSprites(2);
  CSprite* s = g_ppSprite[1].get();
  s->m_Palette.assign(1024, 0);
  ASSERT_TRUE(LoadGraphic(s, "m8", 1, nullptr, 1, 1));  // as characters are loaded
  EXPECT_EQ(s->m_cKind, -8);
  EXPECT_EQ(s->m_Pixels, (Bytes{7, 0}));  // a transparent pixel keeps index 0
  EXPECT_EQ(s->m_Alpha, (Bytes{255, 0}));
  Fill(g_pVsScene, 1, 2, 3, 4);
  DrawSprite(s, 0, 0, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgra(g_pVsScene, 0, 0), (std::vector<int>{70, 71, 72, 0}));
  EXPECT_EQ(Bgra(g_pVsScene, 1, 0), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Loader, DamagedFilesNeverBreakLoadingOrDrawing) {
  // Every kind, damaged at random places: a file that is refused shows its box and leaves the
  // sprite's picture as it was, and a draw changes nothing outside the picture's own box. Under
  // the sanitizers a stray read or write fails here too.
  std::vector<AbmFrame> groups = {{0, 0, 16, 16, 0, Solid(16, 16, 1, 1, 1, 255)},
                                  {2, 2, 4, 4, 1, Solid(4, 4, 2, 2, 2, 255)}};
  std::vector<AbmFrame> frames(2);
  for (auto& f : frames) f.bgra = Solid(16, 16, 5, 6, 7, 128);
  const Bytes idx(16 * 16, 3), alpha(16 * 16, 200);
  std::vector<std::pair<std::string, Bytes>> seeds = {
      {"a.abm", WriteAbm32(16, 16, Solid(16, 16, 9, 8, 7, 100))},
      {"b.abm", WriteAbm24(16, 16, Solid(16, 16, 9, 8, 7, 255), true)},
      {"c.abm", WriteAbm8(16, 16, Grey(0), idx, true)},
      {"d.abm", WriteAbmM8(16, 16, Grey(0), idx, alpha)},
      {"e.abm", WriteAbmFrames(1, 16, 16, 1, frames, {{0, 0, {0, 1}}})},
      {"f.abm", WriteAbmFrames(3, 16, 16, 1, frames, {{0, 0, {1, 0}}})},
      {"g.abm", WriteAbmFrames(2, 16, 16, 2, groups, {{0, 0, {0}}, {0, 1, {1, 0}}})},
      {"h.bmp", WriteBmp8(16, 16, Grey(0), idx, true)},
      {"i.bmp", WriteBmp24(16, 16, Solid(16, 16, 9, 8, 7, 255), false)},
  };
  MakeSprites(2);
  CSprite* s = g_ppSprite[1].get();
  Loose("good.abm", Abm24(4, 4, 77));
  ASSERT_TRUE(LoadGraphic(s, "good", 0, nullptr, 1, 0));
  uint32_t rng = 12345;
  auto next = [&] { return rng = rng * 1103515245u + 12345u, rng >> 8; };
  for (int round = 0; round < 30; ++round) {
    for (auto& [name, good] : seeds) {
      Bytes bad = good;
      const int flips = 1 + int(next() % 6);
      for (int k = 0; k < flips; ++k) {
        // Mostly the header and tables, where the sizes and counts are.
        size_t at = next() % 3 ? next() % std::min<size_t>(bad.size(), 120) : next() % bad.size();
        bad[at] = uint8_t(next());
      }
      if (next() % 5 == 0) bad.resize(next() % bad.size());
      Loose(name, bad);
      const Picture before(*s);
      const size_t boxes = Boxes().size();
      // Now and then as a full-screen plane, which is slow to draw under the sanitizers.
      if (!LoadGraphic(s, name, round % 6 == 0 ? 6 : 0, nullptr, 1, int(next() % 2))) {
        EXPECT_EQ(Boxes().size(), boxes + 1) << name << " round " << round;
        EXPECT_TRUE(Picture(*s) == before) << name << " round " << round;
      }
      s->m_cBlend = int8_t(next() % 7);
      s->m_wCurSeq = uint16_t(next() % 3);
      for (auto [x, y] : {std::pair{0, 0}, {-8, -8}, {1275, 715}}) {
        Mark(g_pVsScene);
        const RECT reach = Reach(*s, x, y);
        for (int k = 0; k < 3; ++k) DrawSprite(s, x, y, g_pVsScene, k, 1, 255, 1, 1);
        EXPECT_TRUE(MarkedOutside(g_pVsScene, reach)) << name << " round " << round << " at " << x << "," << y;
      }
    }
  }
}
