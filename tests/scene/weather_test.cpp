// The weather particles and the scrolling overlay: where the particles start and how they move,
// the fades of both layers, the effects-off switch, the overlay's wrap, our particle images, and
// the fall and filter commands that drive them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/abm_decoder.h"
#include "res/resources.h"
#include "scene/pix_fr_layer.h"
#include "scene/pix_layer.h"
#include "scene/weather.h"
#include "script/system_data.h"
#include "tests/scene/sprite_fixture.h"

namespace {

class Weather : public SceneTest {
 public:
  void SetUp() override {
    SceneTest::SetUp();
    g_bEffectsOff = 0;
    m_layer.Create(&g_bEffectsOff);
    m_overlay.m_pSwitch = &g_bEffectsOff;
    CBuffer::InitView(&m_view, 1280, 32, 720, g_pVsCompose->m_pcBits);
  }
  void TearDown() override {
    g_bEffectsOff = 0;
    SceneTest::TearDown();
  }
  void On(int32_t kind) {
    m_layer.m_nKind = kind;
    m_layer.m_nState = kLayerOn;
    m_layer.m_nAlpha = 255;
    m_layer.SetSizes();
    m_layer.ResetFrames();
  }
  // An opaque white overlay with dark marks: blue off on its first column, green off on its
  // first row, red off on its last column and its last row.
  void Overlay(int w, int h) {
    Bytes px(size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        if (x == 0) p[0] = 0;
        if (y == 0) p[1] = 0;
        if (x == w - 1 || y == h - 1) p[2] = 0;
      }
    Loose("fog.abm", WriteAbm32(w, h, px));
  }
  // Where along a row (or a column) of the composition a channel is dark.
  static std::vector<int> DarkAlongRow(int y, int channel) {
    std::vector<int> at;
    for (int x = 0; x < 1280; ++x)
      if (Px(g_pVsCompose, x, y)[channel] < 128) at.push_back(x);
    return at;
  }
  static std::vector<int> DarkAlongColumn(int x, int channel) {
    std::vector<int> at;
    for (int y = 0; y < 720; ++y)
      if (Px(g_pVsCompose, x, y)[channel] < 128) at.push_back(y);
    return at;
  }

  CPixLayer m_layer;
  CPixFrLayer m_overlay;
  CBuffer m_view;
};

TEST_F(Weather, ParticlesStartFromTheirTables) {
  ASSERT_EQ(m_layer.m_Particles.size(), size_t(kParticles));
  const ParticleNode& p0 = m_layer.m_Particles[0];
  EXPECT_EQ(p0.m_bLarge, 1);
  EXPECT_EQ(p0.m_nX, 40);
  EXPECT_EQ(p0.m_nY, -32);
  const ParticleNode& p16 = m_layer.m_Particles[16];
  EXPECT_EQ(p16.m_bLarge, 0);
  EXPECT_EQ(p16.m_nX, 13);
  EXPECT_EQ(p16.m_nY, -378);
  EXPECT_EQ(m_layer.m_Particles[15].m_bLarge, 1);
  EXPECT_EQ(m_layer.m_Particles[63].m_nCounter, 15);
  EXPECT_EQ(m_layer.m_Particles[1].m_nPhase, 7719 % 65);
}

TEST_F(Weather, FlakesSwayByThePhaseAndRainFallsSlantedOnScreenOnly) {
  On(kSnow);
  struct Case {
    int32_t kind, large, x, y, phase;
    int32_t x_after, y_after;
  } cases[] = {
      {kSnow, 0, 100, 10, 16, 101, 12},  // S = 64: one to the right
      {kSnow, 0, 100, 10, 48, 99, 12},   // S = 0: one to the left
      {kSnow, 1, 100, 10, 0, 100, 13},   // S = 32: straight down, faster when large
      {kSnow, 0, 100, -5, 16, 100, -3},  // above the screen it only falls
      {kRain, 1, 500, 10, 0, 476, 138},  // a large drop: 128 down, 24 to the left
      {kRain, 1, 500, -200, 0, 500, -72},
      {kRain, 0, 5, 10, 0, 1277, 74},    // past the left edge it comes in on the right
  };
  for (const Case& c : cases) {
    On(c.kind);
    ParticleNode p = m_layer.m_Particles[c.large ? 0 : 20];
    p.m_nX = c.x, p.m_nY = c.y, p.m_nPhase = c.phase;
    EXPECT_TRUE(m_layer.Step(p));
    EXPECT_EQ(p.m_nX, c.x_after) << c.kind << " " << c.x << " " << c.phase;
    EXPECT_EQ(p.m_nY, c.y_after) << c.kind << " " << c.x << " " << c.phase;
  }
  // A particle past the bottom is gone, and returns to its start once a whole step below.
  On(kSnow);
  ParticleNode p = m_layer.m_Particles[20];
  p.m_nY = 719;
  EXPECT_FALSE(m_layer.Step(p));
  EXPECT_EQ(p.m_nY, 721);
  EXPECT_FALSE(m_layer.Step(p));
  EXPECT_EQ(p.m_nY, p.m_nStartY);
  EXPECT_EQ(p.m_nX, p.m_nStartX);
}

TEST_F(Weather, BothLayersFadeByAQuarter) {
  On(kSnow);
  m_layer.m_nState = kLayerFading;
  std::vector<int32_t> seen;
  for (int i = 0; i < 11; ++i) {
    m_layer.Draw(&m_view, 1);
    seen.push_back(m_layer.m_nAlpha);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{192, 144, 108, 81, 61, 46, 35, 27, 21, 16, 0}));
  EXPECT_EQ(m_layer.m_nState, kLayerOff);

  Overlay(1280, 720);
  ASSERT_EQ(m_overlay.Load("fog"), 1);
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    m_overlay.Draw(&m_view, 1);
    seen.push_back(m_overlay.m_nAlpha);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{63, 111, 147, 174}));
}

TEST_F(Weather, WithEffectsOffNothingDrawsOrMovesButFadesGoOn) {
  On(kRain);
  Overlay(1280, 720);
  ASSERT_EQ(m_overlay.Load("fog"), 1);
  m_overlay.m_nDx = 5;
  g_bEffectsOff = 1;
  Fill(g_pVsCompose, 1, 2, 3, 4);
  const ParticleNode before = m_layer.m_Particles[3];
  const int32_t ox = m_overlay.m_nOffsetX;
  m_layer.m_nState = kLayerFading;
  m_overlay.m_nState = kLayerFading;
  m_overlay.m_nAlpha = 20;
  for (int i = 0; i < 12; ++i) {
    m_layer.Draw(&m_view, 1);
    m_overlay.Draw(&m_view, 1);
  }
  EXPECT_TRUE(UntouchedOutside(g_pVsCompose, 0, 0, 0, 0, 1, 2, 3));
  EXPECT_EQ(m_layer.m_Particles[3].m_nY, before.m_nY);
  EXPECT_EQ(m_overlay.m_nOffsetX, ox);
  EXPECT_EQ(m_layer.m_nState, kLayerOff);
  EXPECT_EQ(m_overlay.m_nState, kLayerOff);
}

TEST_F(Weather, TheOverlayWrapsAroundItsEdgesAndNeedsTheWholeScreen) {
  Overlay(1400, 800);
  ASSERT_EQ(m_overlay.Load("fog"), 1);
  EXPECT_EQ(m_overlay.m_nOffsetX, 1400);
  EXPECT_EQ(m_overlay.m_nOffsetY, 800);
  m_overlay.m_nAlpha = 255;
  m_overlay.m_nDx = 3;
  m_overlay.m_nDy = -2;
  m_overlay.m_nOffsetX = 100;
  m_overlay.m_nOffsetY = -750;
  Fill(g_pVsCompose, 255, 255, 255, 255);
  m_overlay.Draw(&m_view, 0);
  // Screen (x, y) shows the picture's ((x - 100) mod 1400, (y + 750) mod 800): its first column
  // at x 100 with its last just left of it, its first row at y 50 with its last just above.
  EXPECT_EQ(DarkAlongRow(300, 0), (std::vector<int>{100}));
  EXPECT_EQ(DarkAlongRow(300, 2), (std::vector<int>{99}));
  EXPECT_EQ(DarkAlongColumn(600, 1), (std::vector<int>{50}));
  EXPECT_EQ(DarkAlongColumn(600, 2), (std::vector<int>{49}));
  EXPECT_EQ(m_overlay.m_nOffsetX, 103);
  // -752 is past -721: the y offset comes round to the picture's height.
  EXPECT_EQ(m_overlay.m_nOffsetY, 800);
  // The offsets come round at their ends.
  m_overlay.m_nOffsetX = 1399;
  m_overlay.m_nOffsetY = -720;
  m_overlay.Draw(&m_view, 0);
  EXPECT_EQ(m_overlay.m_nOffsetX, -1280);
  EXPECT_EQ(m_overlay.m_nOffsetY, 800);

  // A picture smaller than the screen is never drawn.
  Overlay(1280, 700);
  ASSERT_EQ(m_overlay.Load("fog"), 1);
  m_overlay.m_nAlpha = 255;
  Fill(g_pVsCompose, 1, 2, 3, 4);
  m_overlay.Draw(&m_view, 1);
  EXPECT_TRUE(UntouchedOutside(g_pVsCompose, 0, 0, 0, 0, 1, 2, 3));
  // A missing picture leaves the layer as it was, without a box.
  m_overlay.m_nState = kLayerOff;
  EXPECT_EQ(m_overlay.Load("none"), 0);
  EXPECT_EQ(m_overlay.m_nState, kLayerOff);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Weather, OurParticleImagesDecodeAtTheirSizesWithSoftEdges) {
  struct Case {
    const char* name;
    int32_t w, h;
  } cases[] = {{"SNOW01", 16, 16},  {"SNOW02", 24, 24},       {"RAIN01", 16, 64},
               {"RAIN02", 24, 128}, {"HANA01", 16, 16 * 16}, {"hana02", 24, 24 * 16}};
  for (const Case& c : cases) {
    const ImageResource* r = FindImageResource(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    AbmShell shell;
    ASSERT_TRUE(ReadAbmShell(r->data, r->size, &shell, nullptr)) << c.name;
    EXPECT_EQ(shell.kind, ABM_RLE) << c.name;
    EXPECT_EQ(shell.width, c.w) << c.name;
    EXPECT_EQ(std::abs(shell.height), c.h) << c.name;
    CBuffer b;
    ASSERT_EQ(b.Create(1, c.h, c.w, nullptr), 0);
    ASSERT_EQ(DecodeAbmToBuffer(r->data, r->size, &b), 1) << c.name;
    int opaque = 0, partial = 0, clear = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const int a = b.At(x, y)[3];
        (a == 0 ? clear : a >= 200 ? opaque : partial) += 1;
      }
    EXPECT_GT(partial, 0) << c.name;
    EXPECT_GT(clear, 0) << c.name;
    if (c.name[0] != 'R') {
      EXPECT_GT(opaque, 0) << c.name;
    }
    CBuffer::Release(&b);
  }
  EXPECT_EQ(FindImageResource("SNOW03"), nullptr);
  // Each particle draws one frame of its image.
  On(kPetals);
  EXPECT_EQ(m_layer.m_Particles[0].m_nHeight, 24);
  EXPECT_EQ(m_layer.m_Particles[20].m_nWidth, 16);
  EXPECT_EQ(m_layer.m_Particles[20].m_nHeight, 16);
  // Small and large petals are numbered apart, each wrapping after the 16 frames.
  EXPECT_EQ(m_layer.m_Particles[15].m_nFrame, 15);
  EXPECT_EQ(m_layer.m_Particles[16].m_nFrame, 0);
  EXPECT_EQ(m_layer.m_Particles[33].m_nFrame, 1);
}

TEST_F(Weather, SnowDrawsOverTheSceneWhereTheParticlesAre) {
  On(kSnow);
  Fill(g_pVsCompose, 0, 0, 0, 255);
  ParticleNode& p = m_layer.m_Particles[0];
  p.m_nX = 300, p.m_nY = 300;
  m_layer.Draw(&m_view, 0);
  // The flake's middle is nearly white; far from every particle the scene is untouched.
  const std::vector<int> mid = Bgr(g_pVsCompose, 312, 312);
  EXPECT_GT(mid[0], 200);
  EXPECT_GT(mid[2], 200);
  EXPECT_EQ(Bgr(g_pVsCompose, 312, 360), (std::vector<int>{0, 0, 0}));
}

TEST_F(Weather, FallAndFilterSwitchTheLayersOnAndLetThemFadeOut) {
  CreatePixLayers();
  Overlay(1280, 720);
  Write("START", "::START\n\nfall(3)\nfilter(1,\"fog\",4,-2)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_PixLayer.m_nKind, kPetals);
  EXPECT_EQ(g_PixLayer.m_nState, kLayerOn);
  EXPECT_EQ(g_PixLayer.m_nAlpha, 255);
  EXPECT_EQ(g_PixLayer.m_nReserved, 3);
  EXPECT_EQ(g_PixFrLayer.m_nState, kLayerOn);
  EXPECT_EQ(g_PixFrLayer.m_nDx, 4);
  EXPECT_EQ(g_PixFrLayer.m_nDy, -2);
  EXPECT_EQ(g_PixFrLayer.m_szName, "fog");
  EXPECT_EQ(IsLayerActive(), kLayerOn);
  Write("START", "::START\n\nfall(0)\nfilter(0)\nfall(7)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_PixLayer.m_nState, kLayerFading);
  EXPECT_EQ(g_PixFrLayer.m_nState, kLayerFading);
  EXPECT_EQ(g_PixLayer.m_nKind, kPetals);
  for (int i = 0; i < 20; ++i) DrawPixLayer(g_pVsCompose, 1);
  EXPECT_EQ(IsLayerActive(), kLayerOff);
  // A filter whose picture is missing, even over one that runs, leaves the overlay off and shows
  // nothing.
  Write("START", "::START\n\nfilter(1,\"fog\",1,1)\nfilter(1,\"nothing\",1,1)\n::END\n");
  ASSERT_TRUE(Run());
  EXPECT_EQ(g_PixFrLayer.m_nState, kLayerOff);
  EXPECT_TRUE(Boxes().empty());
  ReleasePixLayers();
}

TEST_F(Weather, ALoadedGameRestartsItsLayersFromTheirSavedStates) {
  CreatePixLayers();
  Overlay(1280, 720);
  struct Case {
    int32_t particles, kind, overlay;
    const char* name;
    int32_t before;  // both layers' state before the load
    int32_t want_particles, want_kind, want_overlay;
  } cases[] = {
      {1, -3, 1, "fog", kLayerOff, kLayerOn, kPetals, kLayerOn},
      {1, 9, 0, "fog", kLayerOn, kLayerOn, kSnow, kLayerOff},
      {2, 1, 2, "fog", kLayerOff, kLayerOff, kSnow, kLayerOff},   // fading only what runs
      {2, 1, 2, "fog", kLayerOn, kLayerFading, kRain, kLayerFading},
      {0, 1, 1, "none", kLayerOn, kLayerOff, kRain, kLayerOff},   // a picture that is gone: off
  };
  for (const Case& c : cases) {
    g_PixLayer.m_nKind = c.want_kind;
    g_PixLayer.m_nState = g_PixFrLayer.m_nState = c.before;
    if (c.before == kLayerOff) g_PixFrLayer.m_nState = kLayerOff;
    RestorePixLayers(c.particles, c.kind, c.overlay, c.name, 3, -1);
    EXPECT_EQ(g_PixLayer.m_nState, c.want_particles) << c.particles << " " << c.kind;
    EXPECT_EQ(g_PixLayer.m_nKind, c.want_kind) << c.particles << " " << c.kind;
    EXPECT_EQ(g_PixFrLayer.m_nState, c.want_overlay) << c.overlay << " " << c.name;
    EXPECT_EQ(g_PixFrLayer.m_nDx, 3);
    if (c.want_particles == kLayerOn) {
      EXPECT_EQ(g_PixLayer.m_nAlpha, 255);
    }
  }
  ReleasePixLayers();
}

}  // namespace
