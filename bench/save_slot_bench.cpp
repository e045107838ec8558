// Saving and loading a slot of a scene in progress (two windows with buttons, sprites, a gauge,
// variables, a subroutine): the save (the thumbnail scaled from the display, both files written
// through a temporary file, synced and renamed, then global.dat and readal.dat) and the load
// (read, parsed, checked against the running game, the scene rebuilt with its images) each take
// the frame they happen in.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/slot_requests.h"
#include "tests/saves/slot_game.h"

namespace {

using namespace slot_test;

struct Game {
  fs::path dir;
  std::unique_ptr<Engine> engine;
  Game() {
    dir = fs::temp_directory_path() / ("qor_slot_bench_" + std::to_string(::getpid()));
    WriteGame(dir);
    engine = std::make_unique<Engine>(dir);
    engine->Start(Clicks({kClickFirstText}));
    engine->Frames(kAtSubText);
    SaveSlotRequest(1);
  }
  ~Game() {
    engine.reset();
    fs::remove_all(dir);
  }
};

Game& TheGame() {
  static Game g;
  return g;
}

void BM_SaveSlot(benchmark::State& state) {
  TheGame();
  for (auto _ : state) SaveSlotRequest(1);
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_LoadSlot(benchmark::State& state) {
  TheGame();
  for (auto _ : state) benchmark::DoNotOptimize(LoadGame(1, 0));
}
BENCHMARK(BM_LoadSlot)->Unit(benchmark::kMillisecond);

void BM_GatherBuildAndParseSlot(benchmark::State& state) {
  TheGame();
  std::vector<uint8_t> bytes;
  SavedGame back;
  for (auto _ : state) {
    BuildSlotData(GatherSavedGame(), bytes);
    benchmark::DoNotOptimize(ParseSlotData(bytes.data(), bytes.size(), back, nullptr));
  }
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_GatherBuildAndParseSlot)->Unit(benchmark::kMicrosecond);

}  // namespace
