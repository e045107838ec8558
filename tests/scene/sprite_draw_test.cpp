// Drawing one sprite: every image kind under every blend mode, probe by probe; the background
// clear, redirection to the scene screen, the completion of the scene, cells, window opacity,
// frame-set stepping, lip sync and random pauses, and clipping at any position.
#include "tests/scene/sprite_fixture.h"

namespace {

using V = std::vector<int>;

class Draw : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    MakeSprites(4);
    Fill(g_pVsScene, 40, 80, 120, 7);
    Fill(g_pVsCompose, 40, 80, 120, 7);
  }
  static void WaitUntil(uint32_t t) { s_runner->Clock().Sleep(t - s_runner->Clock().Now()); }
  // A still image in sprite i: w x h pixels (B,G,R,A).
  CSprite* Still(size_t i, int kind, int w, int h, const Bytes& px) {
    CSprite* s = g_ppSprite[i].get();
    s->m_cKind = int8_t(kind);
    s->m_sWidth = int16_t(w);
    s->m_sHeight = int16_t(h);
    s->m_Pixels = px;
    s->m_szName = "still";
    return s;
  }
  // Kind 1 or 3: the frames stacked, played by one sequence.
  CSprite* Frames(size_t i, int kind, int w, int h, const std::vector<Bytes>& frames, std::vector<uint16_t> seq) {
    CSprite* s = Still(i, kind, w, h, {});
    for (const Bytes& f : frames) s->m_Pixels.insert(s->m_Pixels.end(), f.begin(), f.end());
    s->m_wFrames = uint16_t(frames.size());
    s->m_wCurStep = 0;
    s->m_wGroups = 1;
    s->m_Seq = {0, 0, uint8_t(seq.size()), 0};
    for (uint16_t f : seq) s->m_Seq.push_back(uint8_t(f)), s->m_Seq.push_back(uint8_t(f >> 8));
    return s;
  }
};

// One pixel of half alpha, one opaque, over (40, 80, 120).
const Bytes kPair = {200, 100, 20, 128, 200, 100, 20, 255};

}  // namespace

TEST_F(Draw, Kind32ByBlendMode) {
  struct Case {
    int mode;
    V half, opaque;
  } cases[] = {
      {0, {120, 90, 70}, {198, 99, 20}},  // full alpha through the two-pixel formula
      {1, {240, 180, 140}, {240, 180, 140}},
      {2, {20, 40, 60}, {0, 0, 0}},
      {3, {147, 167, 187}, {254, 254, 254}},
      {4, {0, 0, 100}, {0, 0, 100}},
      {5, {78, 84, 95}, {118, 89, 70}},  // opacity 127 through the two-pixel formula
      {6, {120, 90, 70}, {198, 99, 20}},
      {100, {120, 90, 70}, {198, 99, 20}},
  };
  for (const Case& c : cases) {
    Fill(g_pVsScene, 40, 80, 120, 7);
    CSprite* s = Still(1, 32, 2, 1, kPair);
    s->m_cBlend = int8_t(c.mode);
    DrawSprite(s, 10, 20, g_pVsScene, 0, 0, 255, 1, 1);
    EXPECT_EQ(Bgr(g_pVsScene, 10, 20), c.half) << "mode " << c.mode;
    EXPECT_EQ(Bgr(g_pVsScene, 11, 20), c.opaque) << "mode " << c.mode;
    EXPECT_TRUE(UntouchedOutside(g_pVsScene, 10, 20, 12, 21, 40, 80, 120)) << "mode " << c.mode;
  }
}

TEST_F(Draw, Kind1FrameOverFrameZeroByBlendMode) {
  // Frame 0 opaque (10, 20, 30); frame 1 (200, 100, 20) at alpha 128 is laid over frame 0.
  struct Case {
    int mode;
    V got;
  } cases[] = {
      {0, {105, 60, 25}}, {5, {105, 60, 25}}, {9, {105, 60, 25}}, {1, {145, 140, 145}},
      {4, {0, 20, 95}},   {2, {20, 40, 60}},  {3, {147, 167, 187}},
  };
  for (const Case& c : cases) {
    Fill(g_pVsScene, 40, 80, 120, 7);
    CSprite* s = Frames(1, 1, 2, 1, {Solid(2, 1, 10, 20, 30, 255), Solid(2, 1, 200, 100, 20, 128)}, {1, 0});
    s->m_cBlend = int8_t(c.mode);
    DrawSprite(s, 0, 0, g_pVsScene, 0, 0, 0, 1, 1);  // the alpha is not used by kind 1
    EXPECT_EQ(Bgr(g_pVsScene, 1, 0), c.got) << "mode " << c.mode;
    EXPECT_EQ(s->m_wCurStep, 1);
  }
  // The next draw takes the sequence's next frame, then wraps.
  CSprite* s = g_ppSprite[1].get();
  s->m_cBlend = 0;
  DrawSprite(s, 0, 0, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0), (V{10, 20, 30}));
  EXPECT_EQ(s->m_wCurStep, 0);
}

TEST_F(Draw, Kind3TransparentFramesAndBadSequences) {
  CSprite* s = Frames(1, 3, 2, 1, {Solid(2, 1, 9, 9, 9, 0), Bytes(kPair)}, {1, 0, 7});
  DrawSprite(s, 5, 5, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 5, 5), (V{120, 90, 70}));
  EXPECT_EQ(Bgr(g_pVsScene, 6, 5), (V{198, 99, 20}));
  DrawSprite(s, 5, 5, g_pVsScene, 0, 0, 255, 1, 1);  // frame 0: fully transparent
  EXPECT_EQ(Bgr(g_pVsScene, 5, 5), (V{120, 90, 70}));
  // A frame past the frames draws nothing; a sequence the set lacks plays sequence 0.
  Fill(g_pVsScene, 40, 80, 120, 7);
  DrawSprite(s, 5, 5, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_TRUE(UntouchedOutside(g_pVsScene, 0, 0, 0, 0, 40, 80, 120));
  EXPECT_EQ(s->m_wCurStep, 0);
  s->m_wCurSeq = 40000;
  DrawSprite(s, 5, 5, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 6, 5), (V{198, 99, 20}));
}

TEST_F(Draw, PalettisedAndOpaqueKindsIgnoreTheBlendMode) {
  for (int mode : {0, 3, 4}) {
    Fill(g_pVsScene, 40, 80, 120, 7);
    CSprite* s = Still(1, 8, 2, 1, Bytes{0, 9});
    s->m_Palette = Grey(0);
    s->m_cBlend = int8_t(mode);
    DrawSprite(s, 0, 0, g_pVsScene, 0, 0, 255, 1, 1);
    EXPECT_EQ(Bgra(g_pVsScene, 0, 0), (V{40, 80, 120, 7}));  // index 0 is transparent
    EXPECT_EQ(Bgra(g_pVsScene, 1, 0), (V{9, 9, 9, 0}));

    s = Still(2, -8, 3, 1, Bytes{5, 5, 5});
    s->m_Alpha = {0, 255, 128};
    s->m_Palette = Grey(0);
    s->m_cBlend = int8_t(mode);
    DrawSprite(s, 0, 1, g_pVsScene, 0, 0, 255, 1, 1);
    EXPECT_EQ(Bgra(g_pVsScene, 0, 1), (V{40, 80, 120, 7}));
    EXPECT_EQ(Bgra(g_pVsScene, 1, 1), (V{5, 5, 5, 0}));
    EXPECT_EQ(Bgra(g_pVsScene, 2, 1), (V{21, 41, 61, 0}));

    s = Still(3, 24, 2, 1, Bytes(kPair));
    s->m_cBlend = int8_t(mode);
    DrawSprite(s, 0, 2, g_pVsScene, 0, 0, 255, 1, 1);
    EXPECT_EQ(Bgr(g_pVsScene, 0, 2), (V{200, 100, 20}));
  }
}

TEST_F(Draw, BackgroundClearsWhenItDoesNotCoverTheScreen) {
  Bytes full = Solid(1280, 720, 200, 100, 20, 255);
  CSprite* bg = Still(0, 24, 1280, 720, full);
  DrawSprite(bg, 1, 0, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0), (V{0, 0, 0}));
  EXPECT_EQ(Bgr(g_pVsScene, 1, 0), (V{200, 100, 20}));
  // At alpha 128 it blends over black, not over what was there.
  Fill(g_pVsScene, 255, 255, 255, 0);
  DrawSprite(bg, 0, 0, g_pVsScene, 0, 0, 128, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 640, 360), (V{100, 50, 10}));
  // Covering at alpha 255: drawn straight, nothing cleared under it; additive when mode 1 (over black).
  bg->m_cBlend = 1;
  DrawSprite(bg, 0, 0, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0), (V{200, 100, 20}));
  // The same image as a later sprite does not clear.
  Fill(g_pVsScene, 40, 80, 120, 7);
  CSprite* s = Still(1, 24, 1280, 720, full);
  DrawSprite(s, 1, 0, g_pVsScene, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0), (V{40, 80, 120}));
}

TEST_F(Draw, RedirectionAndCompletingTheScene) {
  CSprite* a = Still(1, 24, 2, 1, Bytes(kPair));
  CSprite* b = Still(2, 24, 2, 1, Bytes(kPair));
  CSprite* sys = Still(3, 24, 2, 1, Bytes(kPair));
  sys->m_cSystem = 1;
  Fill(g_pVsScene, 1, 2, 3, 0);
  DrawSprite(a, 0, 0, g_pVsCompose, 0, 0, 255, 1, 1);  // not the last normal sprite
  EXPECT_EQ(Bgr(g_pVsScene, 0, 0), (V{200, 100, 20}));
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 0), (V{40, 80, 120}));
  DrawSprite(b, 4, 0, g_pVsCompose, 0, 0, 255, 1, 1);  // the last one carries the scene over
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 0), (V{200, 100, 20}));
  EXPECT_EQ(Bgr(g_pVsCompose, 4, 0), (V{200, 100, 20}));
  EXPECT_EQ(Bgr(g_pVsCompose, 100, 100), (V{1, 2, 3}));
  Fill(g_pVsScene, 1, 2, 3, 0);
  DrawSprite(sys, 8, 0, g_pVsCompose, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsCompose, 8, 0), (V{200, 100, 20}));
  EXPECT_EQ(Bgr(g_pVsScene, 8, 0), (V{1, 2, 3}));
  // Without redirection a normal sprite stays where it is aimed.
  DrawSprite(a, 20, 0, g_pVsCompose, 0, 0, 255, 0, 1);
  EXPECT_EQ(Bgr(g_pVsCompose, 20, 0), (V{200, 100, 20}));
  EXPECT_EQ(g_pVsPresent, g_pVsDisplay);  // the present screen comes back after each draw
}

TEST_F(Draw, WindowOpacityAndCells) {
  CSprite* s = Still(1, 24, 2, 1, Bytes(kPair));
  s->m_cSystem = 2;
  g_nWindowOpacity = 70;  // alpha 178
  DrawSprite(s, 0, 0, g_pVsCompose, 0, 0, 255, 1, 1);
  EXPECT_EQ(Bgr(g_pVsCompose, 0, 0), (V{151, 93, 50}));
  // A three-look button of height 90 draws rows 0, 30 or 60.
  Bytes rows;
  for (int r = 0; r < 90; ++r) rows.insert(rows.end(), {uint8_t(r), 0, 0, 255});
  CSprite* b = Still(2, 24, 1, 90, rows);
  for (int cell : {0, 1, 2}) {
    DrawSprite(b, 50, 50, g_pVsScene, cell, 2, 255, 1, 1);
    EXPECT_EQ(Bgr(g_pVsScene, 50, 50)[0], 30 * cell);
    EXPECT_EQ(Bgr(g_pVsScene, 50, 79)[0], 30 * cell + 29);
    EXPECT_EQ(Bgr(g_pVsScene, 50, 80)[0], 40);
  }
}

TEST_F(Draw, Kind2GroupsLipSyncAndPauses) {
  // Face 8 x 8 (10); mouth group at (2, 4) 4 x 2, open 200; blink group at (1, 1) 2 x 2, closed
  // 100, a randomly paused loop. Drawn over black at full alpha through the two-pixel formula:
  // 10 shows as 9, 200 as 198, 100 as 99.
  std::vector<AbmFrame> f = {{0, 0, 8, 8, 0, Solid(8, 8, 10, 10, 10, 255)},
                             {2, 4, 4, 2, 1, Solid(4, 2, 200, 200, 200, 255)},
                             {1, 1, 2, 2, 2, Solid(2, 2, 100, 100, 100, 255)}};
  Loose("face.abm", WriteAbmFrames(2, 8, 8, 3, f, {{0, 0, {0}}, {0, 2, {1, 0}}, {0, 1, {0, 2}}}));
  CSprite* s = g_ppSprite[1].get();
  ASSERT_TRUE(LoadGraphic(s, "face", 1, nullptr, 0, 0));
  auto redraw = [&] {
    Fill(g_pVsScene, 0, 0, 0, 0);
    DrawSprite(s, 100, 100, g_pVsScene, 0, 0, 255, 1, 1);
  };
  auto mouth = [&] { return Bgr(g_pVsScene, 100 + 3, 100 + 4)[0]; };
  auto eyes = [&] { return Bgr(g_pVsScene, 100 + 1, 100 + 1)[0]; };
  redraw();
  EXPECT_EQ(mouth(), 9);  // not speaking: the rest image cut from frame 0
  EXPECT_EQ(Bgr(g_pVsScene, 100 + 7, 100 + 7)[0], 9);
  EXPECT_EQ(Bgr(g_pVsScene, 100 + 8, 100 + 8)[0], 0);

  // Speaking: rests inside a listed interval and after the table's end, animates between.
  s->m_GroupRecs[1].m_bRunning = 1;
  const uint32_t t0 = s_runner->Clock().Now();
  m_chara.m_dwStart = t0;
  m_chara.m_LipData = WriteCog(0, {{100, 200}, {300, 400}});
  struct At {
    uint32_t ms;
    int mouth;
  } at[] = {{50, 198}, {150, 9}, {250, 198}, {350, 9}, {500, 9}};
  for (const At& a : at) {
    WaitUntil(t0 + a.ms);
    s->m_GroupRecs[1].m_sStep = 0;
    redraw();
    EXPECT_EQ(mouth(), a.mouth) << a.ms;
  }
  // An empty table rests once its end time (0) has passed.
  m_chara.m_LipData = WriteCog(0, {});
  s->m_GroupRecs[1].m_sStep = 0;
  redraw();
  EXPECT_EQ(mouth(), 9);

  // The paused loop waits 1 to 127 draws at frame 0 before it moves on.
  for (uint32_t wait : {1u, 77u, 3000u}) {
    s_runner->Clock().Sleep(wait);
    s->m_GroupRecs[2].m_sStep = 0;
    s->m_GroupRecs[2].m_sPause = 0;
    int draws = 0;
    do {
      redraw();
      EXPECT_EQ(eyes(), 9);
      ++draws;
    } while (s->m_GroupRecs[2].m_sStep == 0 && draws < 1000);
    EXPECT_GE(draws, 2);
    EXPECT_LE(draws, 128);
    redraw();
    EXPECT_EQ(eyes(), 99);  // frame 2: eyes closed
  }
  // Blend mode 3 turns every group white.
  s->m_cBlend = 3;
  redraw();
  EXPECT_EQ(mouth(), 254);
  EXPECT_EQ(Bgr(g_pVsScene, 100, 100)[0], 254);
}

TEST_F(Draw, NoPositionWritesOutsideTheScreen) {
  // Under the address sanitizer any write past a screen or any read past a block fails here.
  std::vector<std::pair<int32_t, int32_t>> positions = {
      {-1, -1}, {1279, 719}, {-300, 100}, {1200, 700}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {-32768, 32767}};
  std::vector<AbmFrame> f = {{0, 0, 64, 64, 0, Solid(64, 64, 1, 1, 1, 255)}, {50, 50, 30, 30, 1, Solid(30, 30, 2, 2, 2, 255)}};
  Loose("face.abm", WriteAbmFrames(2, 64, 64, 2, f, {{0, 0, {0}}, {0, 0, {1, 0}}}));
  for (int kind : {1, 2, 3, 8, -8, 24, 32}) {
    for (int mode = 0; mode <= 6; ++mode) {
      CSprite* s;
      if (kind == 2) {
        s = g_ppSprite[1].get();
        ASSERT_TRUE(LoadGraphic(s, "face", 1, nullptr, 0, 0));
      } else if (kind == 1 || kind == 3) {
        s = Frames(1, kind, 64, 64, {Solid(64, 64, 1, 1, 1, 255), Solid(64, 64, 2, 2, 2, 128)}, {1, 0});
      } else {
        s = Still(1, kind, 64, 64, Solid(64, 64, 9, 9, 9, 200));
        s->m_Palette = Grey(0);
        s->m_Alpha.assign(64 * 64, 128);
      }
      s->m_cBlend = int8_t(mode);
      for (auto [x, y] : positions) DrawSprite(s, x, y, g_pVsCompose, 0, 0, 255, 1, 1);
      // A block smaller than the size fields say (a later SIZE command) is not read past.
      s->m_Pixels.assign(16, 0);
      s->m_Alpha.assign(4, 0);
      for (auto [x, y] : positions) DrawSprite(s, x, y, g_pVsCompose, 3, -7, 255, 1, 1);
    }
  }
  EXPECT_TRUE(true);
}
