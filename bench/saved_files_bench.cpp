// The saved files: global.dat is written at once by every `global` and `cgon`, so its write
// (through a temporary file, synced and renamed) is on the frame's path.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "script/global_data.h"
#include "script/read_data.h"
#include "script/script_state.h"
#include "script/system_data.h"

namespace {

// Measures writing the global and system data to disk, and separately building and parsing the
// global and read-mark data in memory. The benchmarks that save call TheFolder() first, which
// makes a temporary program folder once and removes it at exit; the in-memory ones do without it.
// The symbol lists are program-wide, so each benchmark that fills one clears it before and after.
struct Folder {
  std::filesystem::path path;
  plat::headless::Runner runner{plat::headless::Config{}};
  Folder() {
    path = std::filesystem::temp_directory_path() / ("qor_saved_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path / "save");
    plat::set_program_dir(path.string());
    runner.Install();
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

Folder& TheFolder() {
  static Folder f;
  return f;
}

// Clears first because the library may call a benchmark function several times while settling on
// an iteration count, and the entries would otherwise pile up.
void FillGlobals(int n) {
  g_pGlobalVarList.Clear();
  for (int i = 0; i < n; ++i) SymAppendInt("cg" + std::to_string(i), g_pGlobalVarList, i);
}

void BM_SaveGlobalData(benchmark::State& state) {
  TheFolder();
  FillGlobals(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SaveGlobalData());
  g_pGlobalVarList.Clear();
}
BENCHMARK(BM_SaveGlobalData)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_BuildAndParseGlobals(benchmark::State& state) {
  FillGlobals(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto bytes = BuildGlobalData();
    ParseGlobalData(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  g_pGlobalVarList.Clear();
}
BENCHMARK(BM_BuildAndParseGlobals)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BuildAndParseReadMarks(benchmark::State& state) {
  g_pReadList.Clear();
  // Names mimic a label, a local label and a command: i = 120 gives "CH2,L120,^if3". Fifty marks
  // share each CH prefix, so 20000 marks spread over 400 of them.
  for (int i = 0; i < state.range(0); ++i) SymAppendInt("CH" + std::to_string(i / 50) + ",L" + std::to_string(i) + ",^if3", g_pReadList, i);
  for (auto _ : state) {
    const auto bytes = BuildReadData();
    ParseReadData(bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  g_pReadList.Clear();
}
BENCHMARK(BM_BuildAndParseReadMarks)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SaveSystemData(benchmark::State& state) {
  TheFolder();
  for (auto _ : state) benchmark::DoNotOptimize(SaveSystemData());
}
// Takes no size argument, since nothing here fills the data it saves.
BENCHMARK(BM_SaveSystemData)->Unit(benchmark::kMillisecond);

}  // namespace
