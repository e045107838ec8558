// The save screen over 100 used slots: opening it (the newest slot found among the hundred files,
// the page's rows read, its pictures loaded, the whole screen drawn) and turning a page (ten rows
// read again and drawn, the hovered slot's thumbnail read and shown) each have to fit in one
// 33-ms refresh. Both run on the headless backend; its clock is virtual, so only the work counts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_init.h"
#include "app/core/app_base.h"
#include "app/core/display_mode.h"
#include "app/core/qor_base.h"
#include "app/core/scene_contract.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "script/save_slot.h"
#include "tests/app/app_fixture.h"
#include "tests/screens/save_sheets.h"

namespace {

struct SaveScreen {
  qor_test::GameDir game;
  std::unique_ptr<plat::headless::Runner> runner;
  CQorBase* q = nullptr;
  SaveScreen() {
    game.Write("grp/save_bk.bmp", Str(save_sheets::Background()));
    game.Write("grp/save_cp.abm", Str(save_sheets::Chips()));
    game.Write("grp/save_yn.abm", Str(save_sheets::YesNo()));
    std::string header(4096, '\0');
    header[0] = 1;
    const std::string thumb(size_t(kThumbWidth) * kThumbHeight * 4, '\x40');
    for (int slot = 0; slot < 100; ++slot) {
      const int n = slot == 99 ? 0 : slot + 1;
      char name[32];
      std::snprintf(name, sizeof name, "save/file%02d.dat", n);
      game.Write(name, header);
      std::snprintf(name, sizeof name, "save/file%02dc.dat", n);
      game.Write(name, thumb);
    }
    runner = std::make_unique<plat::headless::Runner>(plat::headless::Config{});
    runner->Install();
    g_nScreenMode = 0;
    AppInit(nullptr);
    q = g_App.m_pQorBase;
    g_pfnSceneStep = nullptr;
    q->m_bSaveEnabled = 1;
  }
  ~SaveScreen() {
    q->Teardown();
    AppShutdown();
  }
  static std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }
  void At(uint32_t ms, const std::string& what) {
    runner->Schedule(qor_test::Events({std::to_string(runner->Clock().Now() + ms) + " " + what}));
  }
};

SaveScreen& TheScreen() {
  static SaveScreen s;
  return s;
}

// Opened and closed at once by the cancel button.
void BM_OpenSaveScreenOver100Slots(benchmark::State& state) {
  SaveScreen& s = TheScreen();
  for (auto _ : state) {
    s.At(1, "button right down");
    s.At(2, "button right up");
    s.q->RunSaveMode();
  }
}
BENCHMARK(BM_OpenSaveScreenOver100Slots)->Unit(benchmark::kMillisecond);

// Opened, a page tab clicked and a slot row hovered, then closed: less the run above, the page's
// turn.
void BM_OpenTurnAPageAndHoverARow(benchmark::State& state) {
  SaveScreen& s = TheScreen();
  for (auto _ : state) {
    s.At(1, "mouse 806 65");
    s.At(2, "button left down");
    s.At(3, "button left up");
    s.At(5, "mouse 944 124");
    s.At(8, "button right down");
    s.At(9, "button right up");
    s.q->RunSaveMode();
  }
}
BENCHMARK(BM_OpenTurnAPageAndHoverARow)->Unit(benchmark::kMillisecond);

}  // namespace
