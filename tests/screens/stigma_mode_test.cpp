// The heroine-parameter screen headless: its timeline of ticks on the virtual clock (the light
// phases as long as the effect's sequence, the rule wipe and the cross-fade, the OK button from
// step 160), the values each mode reads, the variables written after every way out, variables
// of the wrong type and missing or damaged pictures.
#include <cstring>
#include <functional>
#include <optional>

#include "platform/messages.h"
#include "screens/stigma_mode.h"
#include "script/script_state.h"
#include "script/symbol.h"
#include "tests/screens/screen_fixture.h"

namespace {

using namespace screen_test;

constexpr int kSheet = 11;
// The sheet's cells: one per gauge, its values as looks side by side; the OK button.
const std::vector<SheetCell> kCells = {{0, 0, 64, 56, 6, 64, 0},    {0, 56, 64, 56, 6, 64, 0},
                                       {0, 112, 64, 56, 6, 64, 0},  {0, 280, 80, 176, 14, 80, 0},
                                       {0, 168, 208, 112, 8, 208, 0}, {384, 0, 96, 32, 3, 0, 32}};
const Bgr kBack0 = {10, 20, 30}, kBack1 = {30, 20, 10};
// Inside each gauge's rectangle, then the OK button's; gauge 4 has a point over each half of
// the test's mask.
const POINT kGaugeAt[5] = {{134, 426}, {302, 398}, {449, 420}, {707, 351}, {889, 485}};
const POINT kGauge4Right = {747, 351};
const POINT kOkAt = {517, 559};
// Where gauge 1's light is added (the test's effect is 64 x 64).
const POINT kLightAt = {10, 250};
const Bgr kLight = {120, 0, 0};

Bgr Look(int cell, int look) { return ColourOf(CellColour(kSheet, cell, look)); }

// Frame 0 black, frame 1 a flat light, frame 2 another; sequence 0 as given.
Bytes Effect(const std::vector<uint16_t>& seq) {
  std::vector<AbmFrame> frames;
  for (int f = 0; f < 3; ++f) {
    Bytes px(size_t(64) * 64 * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) {
      px[i] = f == 1 ? 120 : 0;
      px[i + 1] = f == 2 ? 120 : 0;
      px[i + 3] = 255;
    }
    frames.push_back({0, 0, 0, 0, 0, std::move(px)});
  }
  return WriteAbmFrames(1, 64, 64, 1, frames, {{0, 0, seq}});
}
// n entries of light, the last four black so that the phase leaves no light behind; one entry
// names a frame the effect does not have.
std::vector<uint16_t> Sequence(size_t n) {
  std::vector<uint16_t> s(n, 0);
  for (size_t i = 0; i + 4 < n; ++i) s[i] = i == 2 ? 9 : 1;
  return s;
}

// Records each pass after the screen's own work: the time, the step, the state and the display
// at the probes; at `close_step` the window asks to close.
class ProbedStigma : public CStigmaMode {
 public:
  struct Pass {
    uint32_t ms;
    int32_t step, state;
    std::vector<Bgr> px;
  };
  void OnFrame() override {
    CStigmaMode::OnFrame();
    Pass p{plat::time_ms(), Step(), State(), {}};
    for (POINT at : probes) p.px.push_back(ScreenTest::Display(at.x, at.y));
    passes.push_back(std::move(p));
    if (close_step >= 0 && Step() >= close_step) OnMessage(m_hWnd, WM_CLOSE, 0, 0);
  }
  // The first pass at or after the step; null when none.
  const Pass* At(int32_t step) const {
    for (const Pass& p : passes)
      if (p.step >= step) return &p;
    return nullptr;
  }
  std::vector<POINT> probes = {kGaugeAt[0], kGaugeAt[1], kGaugeAt[2], kGaugeAt[3], kGauge4Right, kGaugeAt[4], kOkAt, kLightAt};
  std::vector<Pass> passes;
  int32_t close_step = -1;
};
enum Probe { kG1, kG2, kG3, kG4, kG4Right, kG5, kOk, kLightProbe };

class StigmaMode : public ScreenTest {
 public:
  void SetUp() override {
    ScreenTest::SetUp();
    Pictures();
  }
  // The screen's pictures: flat backgrounds, the colour-coded sheet, the mask and the light,
  // made once.
  void Pictures() {
    static const std::vector<std::pair<const char*, Bytes>> pictures = [] {
      // Thresholds 0 left of gauge 4's middle, 255 from it on: the left half is wiped in first.
      Bytes mask(size_t(1280) * 720);
      for (size_t y = 0; y < 720; ++y)
        for (size_t x = 0; x < 1280; ++x) mask[y * 1280 + x] = x < 727 ? 0 : 255;
      return std::vector<std::pair<const char*, Bytes>>{
          {"sti_bk00.bmp", FlatBmp(10, 20, 30)},
          {"sti_bk01.bmp", FlatBmp(30, 20, 10)},
          {"sti_cp.abm", WriteAbm32(1664, 456, DrawSheet(1664, 456, kSheet, kCells))},
          {"k_dwn00.msk", WriteMsk(1280, 720, mask)},
          {"eff101a.abm", Effect(Sequence(23))}};
    }();
    for (const auto& [name, data] : pictures) Picture(name, data);
  }

  // Every variable of the screen as an integer of the root list, 0 unless given.
  void Vars(std::vector<std::pair<const char*, int32_t>> given) {
    for (const char* name : kStigmaVarNames) SetVar(name, 0);
    SetVar(kStigmaEndVar, 0);
    for (auto [name, v] : given) SetVar(name, v);
  }
  static void SetVar(const char* name, int32_t v) {
    if (CSymbol* s = SymFind(g_RootContext.m_pVars, name)) s->nValue = v;
    else SymAppendInt(name, g_RootContext.m_pVars, v);
  }
  static std::optional<int32_t> Var(const char* name) {
    const CSymbol* s = SymFind(g_RootContext.m_pVars, name);
    if (!s || s->type != '%') return std::nullopt;
    return s->nValue;
  }

  int Open(ProbedStigma& s, int32_t mode) {
    s.m_pMul = &q->m_abyMul[0][0];
    const int r = s.Open(Context(), mode);
    q->m_pWindow->HookList().Remove(&s);
    return r;
  }
  // The OK button clicked at `ms` from now (the cursor on it from the start).
  void ClickOk(uint32_t ms) {
    At(0, "mouse " + std::to_string(kOkAt.x) + " " + std::to_string(kOkAt.y));
    ClickAt(ms, kOkAt.x, kOkAt.y);
  }
};

// Only gauge 4 changed: ten idle ticks, one tick for each of the first three phases, the wipe
// from step 100 (the left half of the mask first, the whole at 115), gauge 5 skipped, and the
// OK button answering from step 160; each tick 34 ms on the virtual clock.
TEST_F(StigmaMode, TheTimelineRunsOnTheVirtualClock) {
  Vars({{"iHeroA_prm", 3}, {"iHeroA_prm_o", 3}, {"iHeroD_prm", 9}, {"iHeroD_prm_o", 2}});
  ProbedStigma s;
  // The first click comes before step 160 (about 1,400 ms): the button does not answer.
  ClickOk(1350);
  ClickOk(1700);
  ASSERT_EQ(Open(s, 0), 0);
  ASSERT_FALSE(s.passes.empty());
  const uint32_t t0 = s.passes.front().ms;
  auto tick_of = [&](int32_t step) { return (s.At(step)->ms - t0) / 34.0; };
  EXPECT_EQ(tick_of(1), 1);
  EXPECT_EQ(tick_of(10), 10);
  EXPECT_EQ(tick_of(40), 11);
  EXPECT_EQ(tick_of(100), 13);
  EXPECT_EQ(tick_of(101), 14);
  EXPECT_EQ(tick_of(116), 29);
  EXPECT_EQ(tick_of(130), 43);
  EXPECT_EQ(tick_of(160), 44);
  for (const auto& p : s.passes) EXPECT_LE(p.step, kStigmaLastStep);

  const Bgr old4 = Look(3, 2), new4 = Look(3, 9);
  for (const auto& p : s.passes) {
    SCOPED_TRACE(p.step);
    if (p.step <= 100) {
      EXPECT_TRUE(Near(p.px[kG4], old4));
      EXPECT_TRUE(Near(p.px[kG4Right], old4));
    }
    // The tick at step 108 brings the left half in, the tick at step 115 the rest.
    if (p.step > 100) {
      EXPECT_EQ(bool(Near(p.px[kG4], new4)), p.step >= 109);
      EXPECT_EQ(bool(Near(p.px[kG4Right], new4)), p.step >= 116);
    }
    // The unchanged gauges keep their looks; the OK button shows unhovered until it answers.
    EXPECT_TRUE(Near(p.px[kG1], Look(0, 3)));
    EXPECT_TRUE(Near(p.px[kG2], Look(1, 0)));
    if (p.step < kStigmaOkStep) {
      EXPECT_TRUE(Near(p.px[kOk], Look(5, 0)));
    }
  }
  // The first click changed nothing; the second ended the screen.
  const ProbedStigma::Pass* ending = nullptr;
  for (const auto& p : s.passes)
    if (p.state == 2 && !ending) ending = &p;
  ASSERT_NE(ending, nullptr);
  EXPECT_GE(ending->ms - t0, 1700u);
  EXPECT_EQ(ending->step, kStigmaLastStep);
  EXPECT_EQ(Var("iHeroD_prm_o"), 9);
}

// The light phases last as long as the effect's sequence (two entries a tick) and leave the new
// value shown, whatever the sequence's length; a single-frame effect counts one frame.
TEST_F(StigmaMode, ALightPhaseEndsAndShowsTheNewValueForAnySequence) {
  struct Case {
    const char* name;
    Bytes effect;
    double ticks;  // of gauge 1's phase
  } cases[] = {
      {"23 entries", Effect(Sequence(23)), 11},
      {"21 entries", Effect(Sequence(21)), 10},
      {"22 entries", Effect(Sequence(22)), 11},
      {"5 entries", Effect(Sequence(5)), 2},
      {"one picture", WriteAbm32(64, 64, Bytes(size_t(64) * 64 * 4, 0)), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture("eff101a.abm", c.effect);
    Vars({{"iHeroA_prm", 4}, {"iHeroA_prm_o", 1}});
    ProbedStigma s;
    // Should a phase never end, the cancel key ends the screen late.
    KeyAt(4000, "SPACE");
    ClickOk(1200);
    ASSERT_EQ(Open(s, 0), 0);
    ASSERT_NE(s.At(40), nullptr);
    EXPECT_EQ((s.At(40)->ms - s.At(10)->ms) / 34.0, c.ticks);
    EXPECT_LT(s.passes.back().ms - s.passes.front().ms, 1200u + 200u);
    // Before the phase the shown value; after it the new one, and no light is left.
    EXPECT_TRUE(Near(s.At(10)->px[kG1], Look(0, 1)));
    EXPECT_TRUE(Near(s.At(40)->px[kG1], Look(0, 4)));
    EXPECT_EQ(s.At(40)->px[kLightProbe], kBack0);
    runner->Clock().Sleep(3000);
  }
}

TEST_F(StigmaMode, TheLightIsAddedOverTheHeroineDuringItsPhase) {
  Vars({{"iHeroA_prm", 2}, {"iHeroA_prm_o", 1}});
  ProbedStigma s;
  ClickOk(1000);
  ASSERT_EQ(Open(s, 0), 0);
  int lit = 0;
  for (const auto& p : s.passes) {
    if (p.step != 10) continue;
    const Bgr& v = p.px[kLightProbe];
    // Frame 1 over frame 0 (black) adds the light onto the background, at alpha 255 one short.
    if (v != kBack0) {
      EXPECT_TRUE(Near(v, {kBack0[0] + kLight[0], kBack0[1], kBack0[2]})) << ::testing::PrintToString(v);
      ++lit;
    }
  }
  EXPECT_GT(lit, 0);
}

// Mode 0 shows the stored values; modes 1 and 2 compute them (part _00 read, not added; gauge
// 4 the sum of the first three, gauge 5 from "iHeroE_00"). The end flag picks the background
// and brings gauge 5 in with the cross-fade, complete at step 145.
TEST_F(StigmaMode, EachModeReadsItsValues) {
  struct Case {
    const char* name;
    int32_t mode, end;
    int32_t want[5];
  } cases[] = {
      {"mode 0", 0, 0, {5, 2, 4, 11, 3}},
      {"mode 1", 1, 1, {3, 1, 2, 6, 2}},
      {"mode 2", 2, 0, {3, 1, 2, 6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vars({{"iHeroA_00", 100}, {"iHeroA_01", 1}, {"iHeroA_05", 2}, {"iHeroB_03", 1}, {"iHeroC_02", 1},
          {"iHeroC_04", 1}, {"iHeroC_00", 7}, {"iHeroE_00", 2}, {"iHeroA_prm", 5}, {"iHeroB_prm", 2},
          {"iHeroC_prm", 4}, {"iHeroD_prm", 11}, {"iHeroE_prm", 3}, {"iHeroD_prm_o", 1}, {"iHeroE_prm_o", 5},
          {"iGameEnd", c.end}});
    ProbedStigma s;
    ClickOk(4000);
    ASSERT_EQ(Open(s, c.mode), 0);
    const StigmaVar values[5] = {kHeroAPrm, kHeroBPrm, kHeroCPrm, kHeroDPrm, kHeroEPrm};
    for (int g = 0; g < 5; ++g) {
      EXPECT_EQ(s.Value(values[g]), c.want[g]) << g;
      EXPECT_EQ(Var(kStigmaVarNames[values[g]]), c.want[g]) << g;
      EXPECT_EQ(Var(kStigmaVarNames[values[g] + 1]), c.want[g]) << g;
    }
    // The parts are left as they were.
    EXPECT_EQ(Var("iHeroA_00"), 100);
    const ProbedStigma::Pass* done = s.At(kStigmaOkStep);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(Near(done->px[kG1], Look(0, c.want[0] % 6)));
    EXPECT_TRUE(Near(done->px[kG2], Look(1, c.want[1])));
    // Gauge 3's value 4 takes the look at (192, 112): that of value 3.
    EXPECT_TRUE(Near(done->px[kG3], Look(2, c.want[2] == 4 ? 3 : c.want[2])));
    EXPECT_TRUE(Near(done->px[kG4Right], Look(3, c.want[3])));
    if (c.end == 0) {
      // No gauge 5, and the background before the game's end.
      EXPECT_EQ(done->px[kG5], kBack0);
      EXPECT_EQ(done->px[kLightProbe], kBack0);
      continue;
    }
    EXPECT_EQ(done->px[kLightProbe], kBack1);
    for (const auto& p : s.passes) {
      SCOPED_TRACE(p.step);
      if (p.state != 1) continue;
      if (p.step <= 130) {
        EXPECT_TRUE(Near(p.px[kG5], Look(4, 5)));
      } else {
        EXPECT_EQ(bool(Near(p.px[kG5], Look(4, 2))), p.step >= 146);
      }
    }
  }
}

// Modes 1 and 2 fade the screen in and out in steps of at least 33 ms; mode 0 does not.
TEST_F(StigmaMode, ModesOneAndTwoFadeInAtTheTimelinesPace) {
  for (int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    Vars({{"iHeroD_prm", 1}});
    ProbedStigma s;
    ClickOk(2200);
    const uint32_t start = Now();
    ASSERT_EQ(Open(s, mode), 0);
    const uint32_t first = s.passes.front().ms - start, total = Now() - start;
    if (mode == 0) {
      EXPECT_LT(first, 10u);
    } else {
      EXPECT_GE(first, 7u * 33u);
      EXPECT_LT(first, 7u * 33u + 30u);
      // The click's release, then the fade out.
      EXPECT_GE(total, 2200u + 100u + 7u * 33u);
    }
    runner->Clock().Sleep(500);
  }
}

// Mode 1 with gauges 4 and 5 as last shown: nothing shows, -1 (the runner says 1), and the
// values are written all the same.
TEST_F(StigmaMode, ModeOneWithNothingChangedShowsNothingAndWritesTheValues) {
  Vars({{"iHeroA_01", 2}, {"iHeroB_01", 1}, {"iHeroA_prm_o", 1}, {"iHeroB_prm_o", 2}, {"iHeroD_prm_o", 3}});
  FillDisplay(1, 2, 3);
  const std::vector<uint8_t> before = DisplayBytes();
  const uint32_t start = Now();
  EXPECT_EQ(q->RunStigmaMode(1), 1);
  EXPECT_EQ(Screens()->stigma.m_nResult, -1);
  EXPECT_LT(Now() - start, 10u);
  EXPECT_EQ(DisplayBytes(), before);
  EXPECT_EQ(Var("iHeroA_prm"), 2);
  EXPECT_EQ(Var("iHeroA_prm_o"), 2);
  EXPECT_EQ(Var("iHeroB_prm"), 1);
  EXPECT_EQ(Var("iHeroB_prm_o"), 1);
  EXPECT_EQ(Var("iHeroD_prm"), 3);
  EXPECT_TRUE(Log("box").empty());
  // Shown now: a second call in mode 0 runs (the runner says 0).
  ClickAt(2000, kOkAt.x, kOkAt.y);
  At(0, "mouse " + std::to_string(kOkAt.x) + " " + std::to_string(kOkAt.y));
  EXPECT_EQ(q->RunStigmaMode(0), 0);
}

// Every way out writes the new values and their shown copies, except a surface that cannot be
// made (its box, and the screen does not run).
TEST_F(StigmaMode, EveryWayOutWritesTheValues) {
  struct Case {
    const char* name;
    int32_t mode;
    std::function<void(StigmaMode&, ProbedStigma&)> arrange;
    int result;
    bool written;
    std::vector<std::string> boxes;
  } cases[] = {
      {"the OK button", 2, [](StigmaMode& t, ProbedStigma&) { t.ClickOk(2000); }, 0, true, {}},
      {"cancel during the light", 1, [](StigmaMode& t, ProbedStigma&) { t.KeyAt(700, "SPACE"); }, 0, true, {}},
      {"the window closing", 0, [](StigmaMode&, ProbedStigma& s) { s.close_step = 105; }, -1, true, {}},
      {"a missing picture", 0, [](StigmaMode& t, ProbedStigma&) { t.game.Write("grp/sti_cp.abm", ""); }, -1, true, {}},
      {"no mask surface", 0,
       [](StigmaMode&, ProbedStigma&) { FailSurfaceAt(3); },
       -1, false, {"メッセージ\tMask Surface の作成に失敗しました。\tok"}},
      {"no backup surface", 0,
       [](StigmaMode&, ProbedStigma&) { FailSurfaceAt(5); },
       -1, false, {"メッセージ\tBackup Surface の作成に失敗しました。\tok"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pictures();
    Vars({{"iHeroA_01", 4}, {"iHeroA_prm", 4}, {"iHeroD_prm", 4}});
    ProbedStigma s;
    c.arrange(*this, s);
    m_logStart = runner->LogLines().size();
    EXPECT_EQ(Open(s, c.mode), c.result);
    SetSurfaceAllocator(nullptr);
    EXPECT_EQ(Log("box"), c.boxes);
    EXPECT_EQ(Var("iHeroA_prm"), 4);
    EXPECT_EQ(Var("iHeroA_prm_o"), c.written ? 4 : 0);
    EXPECT_EQ(Var("iHeroD_prm_o"), c.written ? 4 : 0);
    if (c.name == std::string("cancel during the light")) {
      ASSERT_FALSE(s.passes.empty());
      EXPECT_LT(s.passes.back().step, kStigmaOkStep);
    }
    runner->Clock().Sleep(500);
  }
}

// A variable that is not an integer, or is missing, reads 0 and is never written or made; the
// screen runs on.
TEST_F(StigmaMode, AVariableOfAnotherTypeOrMissingReadsZero) {
  Vars({{"iHeroA_01", 2}, {"iHeroB_02", 1}});
  auto replace = [](const char* name) { SymUnlink(g_RootContext.m_pVars, SymFind(g_RootContext.m_pVars, name)); };
  replace("iHeroA_prm");
  SymAppendText("iHeroA_prm", g_RootContext.m_pVars, "5");
  replace("iHeroB_01");
  SymAppendReal("iHeroB_01", g_RootContext.m_pVars, 3.0f);
  replace("iGameEnd");
  SymAppendText("iGameEnd", g_RootContext.m_pVars, "1");
  replace("iHeroD_prm_o");
  ProbedStigma s;
  ClickOk(2500);
  ASSERT_EQ(Open(s, 2), 0);
  EXPECT_TRUE(Log("box").empty());
  EXPECT_EQ(s.Value(kHeroBPrm), 1);
  EXPECT_EQ(s.Value(kHeroDPrm), 3);
  EXPECT_EQ(s.Value(kHeroDPrmO), 0);
  // Gauge 4 went from 0 (missing) to 3; the end flag reads 0.
  ASSERT_NE(s.At(kStigmaOkStep), nullptr);
  EXPECT_TRUE(Near(s.At(kStigmaOkStep)->px[kG4Right], Look(3, 3)));
  EXPECT_EQ(s.At(kStigmaOkStep)->px[kLightProbe], kBack0);
  const CSymbol* text = SymFind(g_RootContext.m_pVars, "iHeroA_prm");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->type, '$');
  EXPECT_EQ(text->text, "5");
  EXPECT_EQ(Var("iHeroA_prm_o"), 2);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "iHeroD_prm_o"), nullptr);
  EXPECT_EQ(Var("iHeroD_prm"), 3);
}

// A picture that is missing or cannot be used ends the screen quietly: -1, nothing shown, no
// box, the values written.
TEST_F(StigmaMode, AMissingOrDamagedPictureEndsTheScreenQuietly) {
  const Bytes effect = Effect(Sequence(23)), background = FlatBmp(1, 2, 3);
  const Bytes mask = WriteMsk(1280, 720, Bytes(size_t(1280) * 720, 0));
  struct Case {
    const char* name;
    const char* file;
    Bytes data;
  } cases[] = {
      {"no background", "sti_bk00.bmp", {}},
      {"a cut background", "sti_bk00.bmp", Bytes(background.begin(), background.begin() + 4000)},
      {"no sheet", "sti_cp.abm", {}},
      {"no mask", "k_dwn00.msk", {}},
      {"a mask one byte short", "k_dwn00.msk", Bytes(mask.begin(), mask.end() - 1)},
      {"no light", "eff101a.abm", {}},
      {"a cut light", "eff101a.abm", Bytes(effect.begin(), effect.begin() + 2000)},
      {"a light of frames kept apart", "eff101a.abm",
       WriteAbmFrames(2, 64, 64, 1, {{0, 0, 64, 64, 0, Bytes(size_t(64) * 64 * 4, 255)}}, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pictures();
    game.Write(std::string("grp/") + c.file, std::string(c.data.begin(), c.data.end()));
    plat::invalidate_path_cache();
    Vars({{"iHeroC_01", 2}});
    m_logStart = runner->LogLines().size();
    FillDisplay(1, 2, 3);
    const std::vector<uint8_t> before = DisplayBytes();
    ProbedStigma s;
    EXPECT_EQ(Open(s, 2), -1);
    EXPECT_EQ(s.passes.size(), 0u);
    EXPECT_EQ(DisplayBytes(), before);
    EXPECT_TRUE(Log("box").empty());
    EXPECT_EQ(Var("iHeroC_prm_o"), 2);
    EXPECT_EQ(Var("iHeroD_prm_o"), 2);
  }
}

}  // namespace
