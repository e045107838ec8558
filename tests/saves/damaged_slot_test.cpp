// Damaged slots loaded into a running game: each is refused with its box, and the game (its
// state as a slot would keep it, every screen and the sounds playing) is left exactly as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "app/slot_requests.h"
#include "scene/wait_state.h"
#include "script/script_state.h"
#include "slot_test.h"
#include "sound/sound_player.h"

namespace {

using namespace slot_test;

constexpr const char* kNotSaved = "警告\tデータがセーブされていません。\tok";
constexpr const char* kFailed = "エラー\tロードに失敗しました。\tok";
constexpr const char* kNoScript = "ロード\tロードできませんでした。\tok";

class DamagedSlot : public SlotTest {
 protected:
  void SetUp() override {
    SlotTest::SetUp();
    PlayToTheSubText();
    if (HasFatalFailure()) return;
    SaveSlotRequest(1);
    const std::string bytes = ReadFile(dir / "save" / "file02.dat");
    real.assign(bytes.begin(), bytes.end());
    ASSERT_TRUE(ParseSlotData(real.data(), real.size(), parsed, nullptr));
    // The game goes on past the saved page before the damaged slots are tried on it.
    engine->Runner().Schedule(Clicks({kAtSubText + 500}));
    engine->Frames(kAtSubText + 2000);
  }
  void WriteSlot2(const std::vector<uint8_t>& b, size_t n) {
    WriteFile(dir / "save" / "file03.dat", std::string(b.begin(), b.begin() + std::ptrdiff_t(n)));
  }
  std::vector<uint8_t> Built(const SavedGame& g) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(BuildSlotData(g, out));
    return out;
  }

  std::vector<uint8_t> real;
  SavedGame parsed;
};

TEST_F(DamagedSlot, EachIsRefusedWithItsBoxAndTheGameStaysAsItWas) {
  struct Case {
    const char* what;
    void (*damage)(SavedGame&);
    const char* box;
  } cases[] = {
      {"word 0 of 0", nullptr, kNotSaved},
      {"a thousand choices", [](SavedGame& g) { g.choice_count = 1000; }, kFailed},
      {"a current window of 99", [](SavedGame& g) { g.cur_window = 99; }, kFailed},
      {"a cursor past the line", [](SavedGame& g) { g.cursor = 70000; }, kFailed},
      {"a cursor before the line", [](SavedGame& g) { g.cursor = -5; }, kFailed},
      {"a wait state the script never waits in", [](SavedGame& g) { g.pend_state = 0x12345; }, kFailed},
      {"a script that no longer exists", [](SavedGame& g) { g.file = "GONE"; }, kNoScript},
      {"a label the script no longer has", [](SavedGame& g) { g.label = "GONE"; }, kNoScript},
      {"a line past the script's end", [](SavedGame& g) { g.line = 9999; }, kNoScript},
  };
  const Snapshot before = Snapshot::Take();
  for (const Case& c : cases) {
    std::vector<uint8_t> b = real;
    if (c.damage) {
      SavedGame g = parsed;
      c.damage(g);
      b = Built(g);
    } else {
      b[0] = 0;
    }
    WriteSlot2(b, b.size());
    const size_t from = engine->LogSize();
    LoadSlotRequest(2);
    EXPECT_EQ(engine->Log("box", from), std::vector<std::string>{c.box}) << c.what;
    EXPECT_EQ(engine->Log("load", from), std::vector<std::string>{"2\trefused"}) << c.what;
    EXPECT_TRUE(Snapshot::Take() == before) << c.what;
    // The music and the ambient loop play on: nothing was stopped or started.
    EXPECT_TRUE(engine->Log("sound", from).empty()) << c.what;
    EXPECT_TRUE(g_SoundPlayer.Busy(kMusicChannel) && g_SoundPlayer.Busy(kEnvChannel)) << c.what;
  }
}

TEST_F(DamagedSlot, EveryTruncationOfARealSlotIsRefused) {
  const SavedGame whole = parsed;
  // A cut at the end of a gauge record leaves a whole slot with fewer gauges (the format has no
  // count and no end tag): those are not damage the reader can see, and are left out here.
  std::vector<uint8_t> no_gauges = real;
  no_gauges.resize(real.size() - 40 * whole.gauges.size());
  const size_t gauges_from = no_gauges.size();
  const Snapshot before = Snapshot::Take();
  const std::vector<uint8_t> state = before.state;
  const size_t from = engine->LogSize();
  std::vector<std::string> boxes;
  for (size_t n = 0; n < real.size(); ++n) {
    if (n >= gauges_from && (n - gauges_from) % 40 == 0) continue;
    WriteSlot2(real, n);
    EXPECT_EQ(LoadGame(2, 0), 0) << n;
    boxes.push_back(n < 4 ? kNotSaved : kFailed);
    std::vector<uint8_t> now;
    BuildSlotData(GatherSavedGame(), now);
    ASSERT_EQ(now, state) << "a refused load of " << n << " bytes changed the game";
  }
  EXPECT_EQ(engine->Log("box", from), boxes);
  EXPECT_TRUE(Snapshot::Take() == before);
}

// Values no script gives, in every field a load takes from the slot: the game loads, and goes on
// drawing, typing and answering clicks without harm.
TEST_F(DamagedSlot, OutOfRangeValuesLoadWithoutHarm) {
  for (int32_t extreme : {INT32_MIN, -1, 0, INT32_MAX}) {
    SavedGame g = parsed;
    g.tone = extreme;
    g.text_inline = extreme;
    g.cursor = 0;
    g.choice_count = 15;
    g.choices.assign(15, SavedChoice{extreme, extreme, extreme, extreme, std::string(300, 'c')});
    for (SavedWindow& w : g.windows) {
      for (int32_t* f : {&w.x, &w.y, &w.width, &w.height, &w.tint, &w.area_x, &w.area_y, &w.area_w, &w.area_h,
                         &w.home_x, &w.home_y, &w.line_spacing, &w.char_spacing, &w.lines_per_page, &w.chars_per_line,
                         &w.frame_x, &w.frame_y, &w.page_x, &w.page_y, &w.page_cells_m1, &w.page_mode, &w.line_x,
                         &w.line_y, &w.line_cells_m1})
        *f = extreme;
      for (SavedWindowButton& b : w.buttons) b.x = b.y = b.ix = b.iy = extreme;
    }
    for (SavedSprite& sp : g.sprites)
      for (int32_t* f : {&sp.x, &sp.y, &sp.cells_m1, &sp.cell, &sp.system, &sp.blend, &sp.anchor, &sp.sequence})
        *f = extreme;
    for (SavedScriptButton& b : g.buttons) b.x = b.y = b.cap_x = b.cap_y = extreme;
    for (SavedGauge& gg : g.gauges)
      for (int32_t* f : {&gg.x, &gg.y, &gg.width, &gg.height, &gg.trans, &gg.shown, &gg.dir, &gg.max, &gg.value})
        *f = extreme;
    g.raster_state = g.raster_kind = g.rbtn = extreme;
    const std::vector<uint8_t> b = Built(g);
    WriteSlot2(b, b.size());
    const size_t from = engine->LogSize();
    LoadSlotRequest(2);
    EXPECT_EQ(engine->Log("load", from), std::vector<std::string>{"2\tok"}) << extreme;
    const uint32_t t = plat::time_ms();
    engine->Runner().Schedule(Clicks({t + 800, t + 1600}));
    engine->Frames(t + 2500);
  }
}

TEST_F(DamagedSlot, AVariableNamedLikeATagLoadsAsAVariable) {
  SavedGame g = parsed;
  g.vars.insert(g.vars.begin(), SavedVar{"SEL", '$', 0, "x", {}});
  g.vars.insert(g.vars.begin(), SavedVar{"DEF", '%', 41, "", {}});
  g.consts.push_back(SavedVar{"SEL", '%', 2, "", {}});
  const std::vector<uint8_t> b = Built(g);
  WriteSlot2(b, b.size());
  const size_t from = engine->LogSize();
  LoadSlotRequest(2);
  EXPECT_EQ(engine->Log("load", from), std::vector<std::string>{"2\tok"});
  const CSymbol* def = SymFind(g_RootContext.m_pVars, "DEF");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->nValue, 41);
  ASSERT_NE(SymFind(g_RootContext.m_pVars, "SEL"), nullptr);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "SEL")->text, "x");
  ASSERT_NE(SymFind(g_pConstList, "SEL"), nullptr);
  EXPECT_EQ(SymFind(g_pConstList, "SEL")->nValue, 2);
  // The records after them are still read as what they are.
  ASSERT_NE(SymFind(g_RootContext.m_pVars, "LIMIT"), nullptr);
  EXPECT_EQ(SymFind(g_RootContext.m_pVars, "LIMIT")->nValue, 7);
  EXPECT_TRUE(engine->Log("box", from).empty());
}

}  // namespace
