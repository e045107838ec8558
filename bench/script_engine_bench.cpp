// Script loading, interpreter throughput and jumps across a large script.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/core/app_base.h"
#include "app/core/qor_base.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/script_state.h"

namespace {

// Generates scripts, writes them into a temporary program folder and measures loading one,
// stepping a counting loop and jumping between two distant labels. TheEnv() sets up the folder,
// the headless runner and the application object once. Each benchmark then writes its script,
// initialises the engine, loads or starts the script, and releases the engine after its loop.
struct Env {
  std::filesystem::path dir;
  plat::headless::Runner runner{plat::headless::Config{}};
  CQorBase* qor = new CQorBase;
  Env() {
    dir = std::filesystem::temp_directory_path() / "qor_script_bench";
    std::filesystem::create_directories(dir / "txt");
    plat::set_program_dir(dir.string());
    runner.Install();
    g_App.m_pQorBase = qor;
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "txt" / (name + ".TXT"), std::ios::binary) << text;
    // The file may be new since paths were last looked up, so cached look-ups are dropped before
    // the engine opens it.
    plat::invalidate_path_cache();
  }
};

Env& TheEnv() {
  static Env e;
  return e;
}

// 50,000 lines: 70% text, 25% commands, 200 local labels, 50 labels, 20 macros.
std::string BigScript(int lines) {
  std::string s = "::START\r\n";
  const std::string text = plat::utf8_to_sjis("[彼女]「今日はいい天気ですね。」と彼女は言った。");
  for (int m = 0; m < 20; ++m) s += "^macro(\"mac" + std::to_string(m) + "\")\r\n%dbg+=1\r\n^endm\r\n";
  for (int i = 1; i < lines - 1; ++i) {
    if (i % 1000 == 0) s += "::L" + std::to_string(i / 1000) + "\r\n";
    else if (i % 250 == 0) s += ":loc" + std::to_string(i / 250) + "\r\n";
    else if (i % 20 < 14) s += text + "\r\n";
    else if (i % 20 < 19) s += "bgon(\"bg01\",0,0)\r\n";
    else s += "\r\n";
  }
  return s + "::END\r\n";
}

void BM_LoadScript50k(benchmark::State& st) {
  Env& e = TheEnv();
  e.Write("BIG", BigScript(50000));
  InitScriptEngine();
  for (auto _ : st) LoadScript("BIG", "START");
  // Read while the engine still holds the lines of the last load.
  st.counters["lines"] = static_cast<double>(g_pLineList.Count());
  ReleaseScriptEngine();
}
BENCHMARK(BM_LoadScript50k)->Unit(benchmark::kMillisecond);

void BM_WhileLoopSteps(benchmark::State& st) {
  Env& e = TheEnv();
  e.Write("LOOP", "::START\r\n\r\n^wh(%i<1000000)\r\n%i+=1\r\n^endw\r\n::END\r\n");
  int64_t steps = 0;
  for (auto _ : st) {
    InitScriptEngine();
    // The loop's counter starts at 0 in each iteration, so each one runs the full million rounds.
    SymAppendInt("i", g_RootContext.m_pVars, 0);
    StartScript("LOOP");
    while (!g_RootContext.m_bEnded) {
      StepInnermostContext();
      ++steps;
    }
  }
  // Steps are summed over all iterations and divided by the elapsed time.
  st.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  ReleaseScriptEngine();
}
BENCHMARK(BM_WhileLoopSteps)->Unit(benchmark::kMillisecond);

// ^jp from the last local label of a block to its first and back: the cost must not grow with
// the distance.
void BM_JumpAcross(benchmark::State& st) {
  Env& e = TheEnv();
  const int lines = static_cast<int>(st.range(0));
  std::string s = "::START\r\n\r\n:a\r\n^jp(b)\r\n";
  // Blank lines set the distance between the two labels.
  for (int i = 0; i < lines; ++i) s += "\r\n";
  s += ":b\r\n^jp(a)\r\n::END\r\n";
  e.Write("JUMP", s);
  InitScriptEngine();
  StartScript("JUMP");
  // The script bounces between :a and :b without ending, so one start serves any number of
  // iterations, and each pair of steps crosses the blank lines once.
  for (auto _ : st) {
    StepInnermostContext();  // ^jp(b) or ^jp(a)
    StepInnermostContext();  // the label line after it
  }
  ReleaseScriptEngine();
}
BENCHMARK(BM_JumpAcross)->Arg(1000)->Arg(50000);

}  // namespace
